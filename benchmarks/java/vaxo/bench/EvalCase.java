package vaxo.bench;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import vaxo.bench.report.CaseKey;

/** One command and the result the client answers it with. */
final class EvalCase {
    static final int SHORT = 16;
    static final int MEDIUM = 256;
    /** The longest result the client's buffer holds. */
    static final int LONGEST = Alternative.RESULT_BUFFER_SIZE - 1;

    /** Bytes of UTF-8 in the non-ASCII cases: the most whole characters that fit. */
    static final int NON_ASCII_MAX = 255;

    private static final String ASCII_PATTERN = "(a + 42) * b / 7 - c; ";
    // Latin-1 text, as a Western European user writes it, and kanji; all in
    // the Basic Multilingual Plane, so that modified and standard UTF-8 agree.
    private static final String LATIN1_PATTERN =
            "Gr\u00fc\u00dfe aus K\u00f6ln, na\u00efve caf\u00e9 \u00e0 la cr\u00e8me, \u00c5r\u00f8se \u00a7 12\u00b0; ";
    private static final String KANJI_PATTERN =
            "\u6771\u4eac\u306f\u6674\u308c\u3001\u6c17\u6e29\u306f\u4e8c\u5341\u5ea6\u3002";

    final CaseKey key;
    final String command;
    /** What the client is scripted to answer; null when it echoes the command. */
    final String result;

    private EvalCase(String text, String codeSet, String command, String result) {
        this.key = CaseKey.eval(text, codeSet, utf8Bytes(command), utf8Bytes(result != null ? result : command));
        this.command = command;
        this.result = result;
    }

    /**
     * The cases for the local code set named (Java's name for it): under
     * UTF-8 the ASCII cases and both non-ASCII ones, under ISO-8859-1 the
     * Latin-1 text, under EUC-JP the kanji: the text each code set holds.
     */
    static List<EvalCase> forCodeSet(String javaName) {
        String codeSet = codeSetOf(javaName);
        List<EvalCase> cases = new ArrayList<>();
        boolean utf8 = codeSet.equals("UTF-8");
        if (utf8) {
            for (int length : new int[] {SHORT, MEDIUM, LONGEST}) {
                cases.add(new EvalCase("ASCII", codeSet, ascii(length), null));
            }
            cases.add(new EvalCase("ASCII", codeSet, ascii(SHORT), ascii(LONGEST)));
            cases.add(new EvalCase("ASCII", codeSet, ascii(LONGEST), ascii(SHORT)));
        }
        if (utf8 || codeSet.equals("ISO-8859-1")) {
            cases.add(new EvalCase("Latin-1", codeSet, repeat(LATIN1_PATTERN, NON_ASCII_MAX), null));
        }
        if (utf8 || codeSet.equals("EUC-JP")) {
            cases.add(new EvalCase("kanji", codeSet, repeat(KANJI_PATTERN, NON_ASCII_MAX), null));
        }
        return cases;
    }

    /** The code set as the raw records name it: Java calls glibc's EUC-JP "x-euc-jp-linux". */
    static String codeSetOf(String javaName) {
        return javaName.toLowerCase(Locale.ROOT).contains("euc-jp") ? "EUC-JP" : javaName;
    }

    private static int utf8Bytes(String text) {
        return text.getBytes(StandardCharsets.UTF_8).length;
    }

    static String ascii(int length) {
        return repeat(ASCII_PATTERN, length);
    }

    // The pattern repeated for as many whole characters as fit in maxBytes of UTF-8.
    private static String repeat(String pattern, int maxBytes) {
        StringBuilder text = new StringBuilder();
        int bytes = 0;
        for (int i = 0;; i++) {
            char c = pattern.charAt(i % pattern.length());
            int size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            if (bytes + size > maxBytes) {
                return text.toString();
            }
            text.append(c);
            bytes += size;
        }
    }
}

package vaxo.bench;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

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

    final String name;
    final String command;
    /** What the client is scripted to answer; null when it echoes the command. */
    final String result;

    private EvalCase(String name, String command, String result) {
        this.name = name;
        this.command = command;
        this.result = result;
    }

    /**
     * The cases for the local code set named (Java's name for it): under
     * UTF-8 the ASCII cases and both non-ASCII ones, under ISO-8859-1 the
     * Latin-1 text, under EUC-JP the kanji: the text each code set holds.
     */
    static List<EvalCase> forCodeSet(String javaName) {
        // Java calls glibc's EUC-JP "x-euc-jp-linux".
        String codeSet = javaName.toLowerCase(Locale.ROOT).contains("euc-jp") ? "EUC-JP" : javaName;
        List<EvalCase> cases = new ArrayList<>();
        boolean utf8 = codeSet.equals("UTF-8");
        if (utf8) {
            cases.add(echo(SHORT));
            cases.add(echo(MEDIUM));
            cases.add(echo(LONGEST));
            cases.add(new EvalCase(SHORT + " B -> " + LONGEST + " B", ascii(SHORT), ascii(LONGEST)));
            cases.add(new EvalCase(LONGEST + " B -> " + SHORT + " B", ascii(LONGEST), ascii(SHORT)));
        }
        if (utf8 || codeSet.equals("ISO-8859-1")) {
            cases.add(nonAscii("Latin-1", LATIN1_PATTERN, codeSet));
        }
        if (utf8 || codeSet.equals("EUC-JP")) {
            cases.add(nonAscii("kanji", KANJI_PATTERN, codeSet));
        }
        return cases;
    }

    // Named "Latin-1 254 B -> 254 B, UTF-8": the length in UTF-8, the local code set.
    private static EvalCase nonAscii(String kind, String pattern, String codeSet) {
        String text = repeat(pattern, NON_ASCII_MAX);
        int bytes = text.getBytes(StandardCharsets.UTF_8).length;
        return new EvalCase(kind + " " + bytes + " B -> " + bytes + " B, " + codeSet, text, null);
    }

    private static EvalCase echo(int length) {
        return new EvalCase(length + " B -> " + length + " B", ascii(length), null);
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

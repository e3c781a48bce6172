package vaxo.bench;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;

/** One command and the result the client answers it with. */
final class EvalCase {
    static final int SHORT = 16;
    static final int MEDIUM = 256;
    /** The longest result the client's buffer holds. */
    static final int LONGEST = Alternative.RESULT_BUFFER_SIZE - 1;

    private static final String ASCII_PATTERN = "(a + 42) * b / 7 - c; ";
    // Latin-1 letters and kanji, all in the Basic Multilingual Plane, so that
    // modified and standard UTF-8 agree.
    private static final String NON_ASCII_PATTERN =
            "Gr\u00fc\u00dfe aus K\u00f6ln, na\u00efve caf\u00e9; \u6771\u4eac\u306f\u6674\u308c\u3001\u6c17\u6e29\u306f\u4e8c\u5341\u5ea6\u3002 ";

    final String name;
    final String command;
    /** What the client is scripted to answer; null when it echoes the command. */
    final String result;

    private EvalCase(String name, String command, String result) {
        this.name = name;
        this.command = command;
        this.result = result;
    }

    static List<EvalCase> all() {
        String nonAscii = repeat(NON_ASCII_PATTERN, MEDIUM);
        int nonAsciiBytes = nonAscii.getBytes(StandardCharsets.UTF_8).length;
        return Arrays.asList(
                echo(SHORT),
                echo(MEDIUM),
                echo(LONGEST),
                new EvalCase(SHORT + " B -> " + LONGEST + " B", ascii(SHORT), ascii(LONGEST)),
                new EvalCase(LONGEST + " B -> " + SHORT + " B", ascii(LONGEST), ascii(SHORT)),
                new EvalCase("non-ASCII " + nonAsciiBytes + " B -> " + nonAsciiBytes + " B", nonAscii, null));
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

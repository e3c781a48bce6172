package vaxo.console;

/**
 * Text as the console prints it, so that no text it shows (a command typed
 * or read from a script, a client's result, message or path) can drive the
 * terminal: C0 controls other than tab and line feed, and DEL, show in caret
 * notation (ESC as ^[, DEL as ^?), C1 controls as \\u009b, as less and git
 * show them. A line feed stays a line break.
 */
final class VisibleText {
    private static final char TAB = '\t';
    private static final char LINE_FEED = '\n';
    private static final char DELETE = '\u007f';
    private static final char LAST_C1 = '\u009f';
    /** Caret notation: the control character plus this is the letter after the caret. */
    private static final int CARET_OFFSET = 0x40;

    private VisibleText() {
    }

    static String of(String text) {
        int first = firstControl(text);
        if (first < 0) {
            return text;
        }
        StringBuilder visible = new StringBuilder(text.length() + 8).append(text, 0, first);
        for (int i = first; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (!isControl(c)) {
                visible.append(c);
            } else if (c == DELETE) {
                visible.append("^?");
            } else if (c < ' ') {
                visible.append('^').append((char) (c + CARET_OFFSET));
            } else {
                visible.append(String.format("\\u%04x", (int) c));
            }
        }
        return visible.toString();
    }

    private static int firstControl(String text) {
        for (int i = 0; i < text.length(); ++i) {
            if (isControl(text.charAt(i))) {
                return i;
            }
        }
        return -1;
    }

    private static boolean isControl(char c) {
        return (c < ' ' && c != TAB && c != LINE_FEED) || (c >= DELETE && c <= LAST_C1);
    }
}

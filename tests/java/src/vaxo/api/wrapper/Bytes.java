package vaxo.api.wrapper;

/** Byte arrays written and shown as hex, for readable expectations. */
final class Bytes {
    private Bytes() {
    }

    /** "C3 A9" -> {0xC3, 0xA9}; "" -> empty. */
    static byte[] hex(String spaced) {
        String digits = spaced.replace(" ", "");
        byte[] bytes = new byte[digits.length() / 2];
        for (int i = 0; i < bytes.length; i++) {
            bytes[i] = (byte) Integer.parseInt(digits.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }

    static String show(byte[] bytes) {
        if (bytes == null) {
            return "null";
        }
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) {
            if (text.length() > 0) {
                text.append(' ');
            }
            text.append(String.format("%02X", b & 0xFF));
        }
        return text.toString();
    }

    static byte[] repeat(char c, int count) {
        byte[] bytes = new byte[count];
        java.util.Arrays.fill(bytes, (byte) c);
        return bytes;
    }
}

package vaxo.console;

import java.io.BufferedInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.Charset;
import java.nio.charset.CodingErrorAction;

/**
 * The lines of a script (a file, or standard input), numbered, in one
 * encoding that must read every byte: a line it cannot read is an error
 * that names the line, never text with U+FFFD in it. A byte-order mark at
 * the start is dropped, as compilers and interpreters drop it.
 */
final class ScriptLines {
    /** A line whose bytes the encoding cannot read. */
    static final class UnreadableLineException extends IOException {
        private static final long serialVersionUID = 1L;
        private final transient Charset encoding;

        UnreadableLineException(Charset encoding) {
            super("the line holds bytes that " + encoding.name() + " (the locale's encoding) cannot read;"
                    + " set LC_ALL to the file's encoding, or convert it");
            this.encoding = encoding;
        }

        Charset encoding() {
            return encoding;
        }
    }

    private static final int LINE_FEED = '\n';
    private static final byte CARRIAGE_RETURN = '\r';
    private static final char BYTE_ORDER_MARK = '\ufeff';

    private final InputStream in;
    private final Charset encoding;
    private final String name;
    private final ByteArrayOutputStream line = new ByteArrayOutputStream();
    private int number;

    /** name is how errors name the script: its path, or <stdin>. */
    ScriptLines(InputStream in, Charset encoding, String name) {
        this.in = new BufferedInputStream(in);
        this.encoding = encoding;
        this.name = name;
    }

    String name() {
        return name;
    }

    /** The number of the line read last; 0 before the first. */
    int number() {
        return number;
    }

    /** The next line without its line end (LF or CR LF), or null at the end. */
    String next() throws IOException {
        line.reset();
        int b = in.read();
        if (b < 0) {
            return null;
        }
        while (b >= 0 && b != LINE_FEED) {
            line.write(b);
            b = in.read();
        }
        ++number;
        byte[] bytes = line.toByteArray();
        int length = bytes.length > 0 && bytes[bytes.length - 1] == CARRIAGE_RETURN ? bytes.length - 1 : bytes.length;
        String text;
        try {
            text = encoding.newDecoder().onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .decode(ByteBuffer.wrap(bytes, 0, length)).toString();
        } catch (CharacterCodingException e) {
            throw new UnreadableLineException(encoding);
        }
        if (number == 1 && !text.isEmpty() && text.charAt(0) == BYTE_ORDER_MARK) {
            text = text.substring(1);
        }
        return text;
    }
}

package vaxo.console;

import java.io.IOException;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/**
 * Line editing and history through JLine 2 (Debian's libjline2-java), reached
 * by reflection so that the console builds and runs without it. A line printed
 * while another is being typed goes above it: the typed line is taken down,
 * the text printed, and the line drawn again as it was, cursor included.
 * JLine's reader is not thread-safe, so a printing thread only reads its
 * buffer and writes to the terminal; it never changes the reader's state.
 */
final class LineEditorIO implements LineIO {
    private static final String READER_CLASS = "jline.console.ConsoleReader";
    private static final String TERMINAL_INTERFACE = "jline.Terminal";

    private final Method readLine;
    private final Method getCursorBuffer;
    private final Method getOutput;
    private final Method println;
    private final Method flush;
    private final Method getTerminal;
    private final Method restoreTerminal;
    private final Field cursor;
    private final Object reader;
    private String prompt = "";
    private boolean reading;

    /** Throws when JLine 2 is not on the class path or cannot take the terminal. */
    static LineEditorIO open() throws Exception {
        return new LineEditorIO(Class.forName(READER_CLASS));
    }

    private LineEditorIO(Class<?> type) throws Exception {
        readLine = type.getMethod("readLine", String.class);
        getCursorBuffer = type.getMethod("getCursorBuffer");
        getOutput = type.getMethod("getOutput");
        println = type.getMethod("println", CharSequence.class);
        flush = type.getMethod("flush");
        getTerminal = type.getMethod("getTerminal");
        restoreTerminal = Class.forName(TERMINAL_INTERFACE).getMethod("restore");
        cursor = getCursorBuffer.getReturnType().getField("cursor");
        Method setPrompt = type.getMethod("setPrompt", String.class);
        reader = type.getConstructor().newInstance();
        try {
            // Reaches JLine's own dependencies now rather than at the first line read.
            setPrompt.invoke(reader, "");
        } catch (InvocationTargetException e) {
            close();
            throw e;
        }
    }

    @Override
    public String readLine(String prompt) throws IOException {
        synchronized (this) {
            this.prompt = prompt;
            reading = true;
        }
        try {
            return (String) call(readLine, prompt);
        } finally {
            synchronized (this) {
                reading = false;
            }
        }
    }

    @Override
    public synchronized void println(String text) {
        try {
            if (reading) {
                java.io.Writer out = (java.io.Writer) call(getOutput);
                out.write(CLEAR_LINE + text + "\r\n" + prompt + typedLine());
                out.flush();
            } else {
                call(println, text);
                call(flush);
            }
        } catch (IOException e) {
            System.out.println(text);
        }
    }

    private static final String CLEAR_LINE = "\r\u001b[K";

    /** What is being typed, with the cursor moved back to where it stands in it. */
    private String typedLine() {
        try {
            Object buffer = call(getCursorBuffer);
            String typed = buffer.toString();
            int back = typed.length() - Math.min(Math.max(cursor.getInt(buffer), 0), typed.length());
            return back > 0 ? typed + "\u001b[" + back + "D" : typed;
        } catch (IOException | IllegalAccessException | RuntimeException e) {
            // The reader changed the buffer under us; the next key redraws it.
            return "";
        }
    }

    @Override
    public boolean interactive() {
        return true;
    }

    @Override
    public void close() {
        try {
            call(flush);
            restoreTerminal.invoke(call(getTerminal));
        } catch (Exception e) {
            System.err.println("vxconsole: could not restore the terminal: " + e);
        }
    }

    private Object call(Method method, Object... args) throws IOException {
        try {
            return method.invoke(reader, args);
        } catch (InvocationTargetException e) {
            Throwable cause = e.getCause();
            if (cause instanceof IOException) {
                throw (IOException) cause;
            }
            throw new IOException(cause);
        } catch (IllegalAccessException e) {
            throw new IOException(e);
        }
    }
}

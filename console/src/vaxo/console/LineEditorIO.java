package vaxo.console;

import java.io.File;
import java.io.Flushable;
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
 * Ctrl-C drops the line being typed and prompts afresh, as shells do, and the
 * history is kept in a file between sessions.
 */
final class LineEditorIO implements LineIO {
    private static final String READER_CLASS = "jline.console.ConsoleReader";
    private static final String TERMINAL_INTERFACE = "jline.Terminal";
    private static final String HISTORY_INTERFACE = "jline.console.history.History";
    private static final String FILE_HISTORY_CLASS = "jline.console.history.FileHistory";
    private static final String USER_INTERRUPT = "jline.console.UserInterruptException";
    /** As many lines as shells keep by default; older ones are dropped when the file is written. */
    static final int HISTORY_LINES = 500;

    private final Method readLine;
    private final Method getCursorBuffer;
    private final Method getOutput;
    private final Method println;
    private final Method flush;
    private final Method getTerminal;
    private final Method restoreTerminal;
    private final Field cursor;
    private final Object reader;
    private final Flushable history;
    private final File historyFile;
    private String prompt = "";
    private boolean reading;

    /**
     * Throws when JLine 2 is not on the class path or cannot take the terminal.
     * The history is read from historyFile and written back on close.
     */
    static LineEditorIO open(File historyFile) throws Exception {
        return new LineEditorIO(Class.forName(READER_CLASS), historyFile);
    }

    private LineEditorIO(Class<?> type, File historyFile) throws Exception {
        this.historyFile = historyFile;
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
        history = openHistory(historyFile);
        try {
            // Reaches JLine's own dependencies now rather than at the first line read.
            setPrompt.invoke(reader, "");
            // Ctrl-C comes back as an exception instead of ending the JVM.
            type.getMethod("setHandleUserInterrupt", boolean.class).invoke(reader, true);
            // "!" is text for the client, not a history reference.
            type.getMethod("setExpandEvents", boolean.class).invoke(reader, false);
            if (history != null) {
                type.getMethod("setHistory", Class.forName(HISTORY_INTERFACE)).invoke(reader, history);
            }
        } catch (InvocationTargetException e) {
            close();
            throw e;
        }
    }

    /** The history kept in file, or null (JLine's in-memory history) when the file cannot be read. */
    private static Flushable openHistory(File file) throws ReflectiveOperationException {
        Class<?> type = Class.forName(FILE_HISTORY_CLASS);
        try {
            Object history = type.getConstructor(File.class).newInstance(file);
            type.getMethod("setMaxSize", int.class).invoke(history, HISTORY_LINES);
            return (Flushable) history;
        } catch (InvocationTargetException e) {
            System.err.println("vxconsole: history not kept: cannot read " + file + ": " + e.getCause());
            return null;
        }
    }

    @Override
    public String readLine(String prompt) throws IOException {
        synchronized (this) {
            this.prompt = prompt;
            reading = true;
        }
        try {
            while (true) {
                try {
                    return (String) readLine.invoke(reader, prompt);
                } catch (InvocationTargetException e) {
                    // Ctrl-C: JLine has dropped the typed line and moved to a new one.
                    if (!e.getCause().getClass().getName().equals(USER_INTERRUPT)) {
                        throw asIOException(e);
                    }
                }
            }
        } catch (IllegalAccessException e) {
            throw new IOException(e);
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
    public synchronized boolean interruptReading() {
        if (!reading) {
            return false;
        }
        // JLine takes Ctrl-C as a key once it has begun to read; a signal comes
        // just before, when the prompt is drawn but nothing typed is read yet.
        try {
            java.io.Writer out = (java.io.Writer) call(getOutput);
            out.write("\r\n" + prompt + typedLine());
            out.flush();
        } catch (IOException e) {
            System.out.print(System.lineSeparator() + prompt);
        }
        return true;
    }

    @Override
    public void close() {
        if (history != null) {
            try {
                history.flush();
            } catch (IOException e) {
                System.err.println("vxconsole: could not save the history in " + historyFile + ": " + e);
            }
        }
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
            throw asIOException(e);
        } catch (IllegalAccessException e) {
            throw new IOException(e);
        }
    }

    private static IOException asIOException(InvocationTargetException e) {
        Throwable cause = e.getCause();
        return cause instanceof IOException ? (IOException) cause : new IOException(cause);
    }
}

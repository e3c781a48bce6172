package vaxo.console;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.PrintStream;

/**
 * Reads lines as they come. On a terminal without a line editor the terminal
 * echoes what is typed, so a line printed meanwhile starts at column 0 and the
 * prompt is drawn again below it; the typed text stays in the terminal's line
 * buffer.
 */
final class PlainLineIO implements LineIO {
    private static final String CLEAR_TO_END_OF_LINE = "\u001b[K";

    private final BufferedReader in;
    private final PrintStream out;
    private final boolean terminal;
    private final boolean ansi;
    private String prompt;
    private boolean reading;

    PlainLineIO(BufferedReader in, PrintStream out, boolean terminal) {
        this.in = in;
        this.out = out;
        this.terminal = terminal;
        this.ansi = !System.getProperty("os.name", "").startsWith("Windows");
    }

    @Override
    public String readLine(String prompt) throws IOException {
        synchronized (this) {
            if (terminal) {
                out.print(prompt);
                out.flush();
            }
            this.prompt = prompt;
            reading = true;
        }
        try {
            return in.readLine();
        } finally {
            synchronized (this) {
                reading = false;
            }
        }
    }

    @Override
    public synchronized void println(String text) {
        if (terminal && reading) {
            if (ansi) {
                out.print("\r" + CLEAR_TO_END_OF_LINE + text + "\n" + prompt);
            } else {
                out.print("\n" + text + "\n" + prompt);
            }
            out.flush();
        } else {
            out.println(text);
        }
    }

    @Override
    public boolean interactive() {
        return terminal;
    }

    @Override
    public void onInterrupt(Runnable betweenLines) {
        Signals.handle("INT", () -> {
            if (!interruptReading()) {
                betweenLines.run();
            }
        });
    }

    /** Ctrl-C while a line is read: prompts afresh; false when no line is being read. */
    synchronized boolean interruptReading() {
        if (!reading) {
            return false;
        }
        // The terminal has discarded what was typed and echoed ^C.
        out.print("\n" + prompt);
        out.flush();
        return true;
    }

    @Override
    public void close() {
        out.flush();
    }
}

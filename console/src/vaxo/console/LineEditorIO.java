package vaxo.console;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Proxy;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.time.Instant;
import java.util.ArrayList;
import java.util.List;

import org.jline.reader.EndOfFileException;
import org.jline.reader.History;
import org.jline.reader.LineReader;
import org.jline.reader.UserInterruptException;
import org.jline.reader.impl.DefaultParser;
import org.jline.reader.impl.LineReaderImpl;
import org.jline.reader.impl.completer.ArgumentCompleter;
import org.jline.reader.impl.completer.NullCompleter;
import org.jline.reader.impl.completer.StringsCompleter;
import org.jline.terminal.Size;
import org.jline.terminal.Terminal;
import org.jline.terminal.TerminalBuilder;

/**
 * Line editing, completion of the command names and history through the
 * line editor (the only class that names its types; without its jars the
 * console reads plain lines). A line printed while another is being typed
 * goes above it, drawn by the editor under its own lock. Ctrl-C leaves the
 * typed line on screen marked ^C, as shells do, and prompts afresh; the
 * editor restores the terminal after Ctrl-Z and fg and redraws on resize.
 * The history file is the user's own (0600), one line a command, and a line
 * typed with a leading space stays out of it.
 */
final class LineEditorIO implements LineIO {
    /** As many lines as shells keep by default; older ones are dropped when the file is written. */
    static final int HISTORY_LINES = 500;
    private static final String INTERRUPT_MARK = "^C";
    private static final int DEFAULT_COLUMNS = 80;
    private static final int DEFAULT_ROWS = 24;

    /** The reader, with what marking ^C needs of its state. */
    private static final class Reader extends LineReaderImpl {
        Reader(Terminal terminal) throws IOException {
            super(terminal, "vxconsole");
        }

        /** Shows ^C after the typed line, which the editor then leaves on screen. */
        void markInterrupted() {
            lock.lock();
            try {
                if (reading) {
                    buf.cursor(buf.length());
                    buf.write(INTERRUPT_MARK);
                }
            } finally {
                lock.unlock();
            }
        }
    }

    private final Terminal terminal;
    private final Reader reader;
    private final Path historyFile;

    private LineEditorIO(Terminal terminal, Path historyFile, List<String> commandNames) throws IOException {
        this.terminal = terminal;
        this.historyFile = historyFile;
        reader = new Reader(markingInterrupts(terminal));
        // Quotes, backslashes and "!" are text for the client.
        DefaultParser parser = new DefaultParser();
        parser.setQuoteChars(new char[0]);
        parser.setEscapeChars(new char[0]);
        parser.setEofOnUnclosedQuote(false);
        parser.setEofOnEscapedNewLine(false);
        reader.setParser(parser);
        reader.setOpt(LineReader.Option.DISABLE_EVENT_EXPANSION);
        reader.setOpt(LineReader.Option.HISTORY_IGNORE_SPACE);
        reader.setVariable(LineReader.HISTORY_SIZE, HISTORY_LINES);
        reader.setCompleter(new ArgumentCompleter(new StringsCompleter(commandNames), NullCompleter.INSTANCE));
        readHistory();
    }

    /**
     * Takes the terminal; throws when standard input is no terminal the
     * editor can drive. The history is read from historyFile and written back
     * on close.
     */
    static LineEditorIO open(Path historyFile, Charset encoding, List<String> commandNames) throws IOException {
        Terminal terminal = TerminalBuilder.builder().system(true).dumb(false)
                .encoding(encoding).stdinEncoding(encoding).build();
        try {
            // A pseudo-terminal that was never given a size (script, expect) has
            // none; the editor cannot lay out a line in zero columns.
            Size size = terminal.getSize();
            if (size.getColumns() <= 0) {
                terminal.setSize(Size.of(DEFAULT_COLUMNS, Math.max(size.getRows(), DEFAULT_ROWS)));
            }
            return new LineEditorIO(terminal, historyFile, commandNames);
        } catch (IOException | RuntimeException e) {
            terminal.close();
            throw e;
        }
    }

    /**
     * The terminal as the reader sees it: the handler the reader sets for
     * Ctrl-C while it reads first marks the typed line.
     */
    private Terminal markingInterrupts(Terminal real) {
        return (Terminal) Proxy.newProxyInstance(Terminal.class.getClassLoader(), new Class<?>[] {Terminal.class},
                (self, method, args) -> {
                    if (method.getName().equals("handle") && args[0] == Terminal.Signal.INT
                            && args[1] != Terminal.SignalHandler.SIG_DFL && args[1] != Terminal.SignalHandler.SIG_IGN
                            && !(args[1] instanceof MarkingHandler)) {
                        args[1] = new MarkingHandler((Terminal.SignalHandler) args[1]);
                    }
                    try {
                        return method.invoke(real, args);
                    } catch (InvocationTargetException e) {
                        throw e.getCause();
                    }
                });
    }

    private final class MarkingHandler implements Terminal.SignalHandler {
        private final Terminal.SignalHandler reading;

        MarkingHandler(Terminal.SignalHandler reading) {
            this.reading = reading;
        }

        @Override
        public void handle(Terminal.Signal signal) {
            reader.markInterrupted();
            reading.handle(signal);
        }
    }

    @Override
    public void onInterrupt(Runnable betweenLines) {
        terminal.handle(Terminal.Signal.INT, signal -> betweenLines.run());
    }

    @Override
    public String readLine(String prompt) throws IOException {
        while (true) {
            try {
                return reader.readLine(prompt);
            } catch (UserInterruptException e) {
                // Ctrl-C: the editor has left the line marked and moved to a new one.
            } catch (EndOfFileException e) {
                return null;
            }
        }
    }

    @Override
    public void println(String text) {
        reader.printAbove(text);
    }

    @Override
    public boolean interactive() {
        return true;
    }

    @Override
    public void close() {
        writeHistory();
        try {
            terminal.close();
        } catch (IOException e) {
            System.err.println("vxconsole: could not restore the terminal: " + e);
        }
    }

    private void readHistory() {
        List<String> lines;
        try {
            lines = Files.readAllLines(historyFile, StandardCharsets.UTF_8);
        } catch (NoSuchFileException e) {
            return;
        } catch (IOException e) {
            System.err.println("vxconsole: history not read from " + historyFile + ": " + e);
            return;
        }
        History history = reader.getHistory();
        for (String line : lines.subList(Math.max(0, lines.size() - HISTORY_LINES), lines.size())) {
            history.add(Instant.now(), line);
        }
    }

    /** The last lines of the history, through a file only the user can read that then replaces the old one. */
    private void writeHistory() {
        List<String> lines = new ArrayList<>();
        for (History.Entry entry : reader.getHistory()) {
            lines.add(entry.line());
        }
        lines = lines.subList(Math.max(0, lines.size() - HISTORY_LINES), lines.size());
        Path parent = historyFile.toAbsolutePath().getParent();
        Path scratch = null;
        try {
            try {
                scratch = Files.createTempFile(parent, historyFile.getFileName().toString(), ".new",
                        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")));
            } catch (UnsupportedOperationException e) {
                // No POSIX permissions (Windows): the profile folder is the user's own.
                scratch = Files.createTempFile(parent, historyFile.getFileName().toString(), ".new");
            }
            Files.write(scratch, lines, StandardCharsets.UTF_8);
            Files.move(scratch, historyFile, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException | RuntimeException e) {
            System.err.println("vxconsole: could not save the history in " + historyFile + ": " + e);
            if (scratch != null) {
                try {
                    Files.deleteIfExists(scratch);
                } catch (IOException ignored) {
                    // Nothing more to do about a scratch file that will not go.
                }
            }
        }
    }
}

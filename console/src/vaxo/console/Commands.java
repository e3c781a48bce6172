package vaxo.console;

import java.io.File;
import java.net.URISyntaxException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

import vaxo.api.wrapper.LoadedLibrary;
import vaxo.api.wrapper.VAXOAPI;

/** Runs console lines: parses each, calls the natives it names, prints the outcome. */
final class Commands {
    static final long DEFAULT_WAIT_MILLIS = 5000;

    /** The help line of a bare line, which is no command of the table. */
    private static final String[] BARE_LINE = {"TEXT", "runs TEXT (exec); a line that starts with ':' needs :exec"};

    /** The bridge's result buffer: a result one byte shorter filled it, and the client may have cut it there. */
    private static final int RESULT_BUFFER_BYTES = 2048;

    private final LineIO io;
    private final Deliveries deliveries;
    private final String version;
    private final List<Command> table;
    private boolean quit;

    /** version is the console's own, as :status shows it. */
    Commands(LineIO io, Deliveries deliveries, String version) {
        this.io = io;
        this.deliveries = deliveries;
        this.version = version;
        this.table = Arrays.asList(
            new Command(":exec", "TEXT", "runs TEXT (exec)", a -> exec(a.text())),
            new Command(":eval", "TEXT", "evaluates TEXT (eval)", a -> text("eval", VAXOAPI.eval(a.text()))),
            new Command(":format", "TEXT", "formats TEXT (format)", a -> text("format", VAXOAPI.format(a.text()))),
            new Command(":title", "N", "title number N (get_title)", a -> title(a.number(0))),
            new Command(":init", "N", "init", a -> status("init", VAXOAPI.init(a.number(0)))),
            new Command(":uninit", "", "uninit", a -> status("uninit", VAXOAPI.uninit())),
            new Command(":client", "HOST A B C D", "init_client", a -> status("init_client",
                    VAXOAPI.init_client(a.word(0), a.number(1), a.number(2), a.number(3), a.number(4)))),
            new Command(":uninit_client", "", "uninit_client", a -> status("uninit_client", VAXOAPI.uninit_client())),
            new Command(":server", "HOST PORT", "init_server",
                a -> status("init_server", VAXOAPI.init_server(a.word(0), a.number(1)))),
            new Command(":stop", "", "stop_server", a -> status("stop_server", VAXOAPI.stop_server())),
            new Command(":dest", "HOST PORT", "setDestHost, setDestPort", a -> destination(a.word(0), a.number(1))),
            new Command(":src", "HOST PORT", "setSrcHost, setSrcPort", a -> source(a.word(0), a.number(1))),
            new Command(":timeout", "N", "setTimeout", a -> status("setTimeout", VAXOAPI.setTimeout(a.number(0)))),
            new Command(":rehash", "", "rehash", a -> status("rehash", VAXOAPI.rehash())),
            new Command(":ping", "HOST PORT TIMEOUT", "pingServer", a -> ping(a.word(0), a.number(1), a.number(2))),
            new Command(":listen", "HOST A B C D", "add_event_listener; prints the listener's id",
                a -> listen(a.word(0), a.number(1), a.number(2), a.number(3), a.number(4))),
            new Command(":unlisten", "HOST ID", "remove_event_listener",
                a -> status("remove_event_listener", VAXOAPI.remove_event_listener(a.word(0), a.number(1)))),
            new Command(":status", "", "versions, client and server state, list, last error, libraries loaded",
                a -> status()),
            new Command(":wait", "N [MILLIS]", "waits until N messages or events have arrived since the previous"
                    + " :wait (or the start), " + DEFAULT_WAIT_MILLIS + " ms at most by default",
                a -> await(a.number(0), a.count() == 2 ? Long.parseLong(a.word(1)) : DEFAULT_WAIT_MILLIS)),
            new Command(":help", "", "lists the commands", Collections.singletonList("help"), a -> help()),
            new Command(":quit", "", "leaves; so does the end of input", Arrays.asList("quit", "exit"), a -> {
                quit = true;
                return true;
            }));
    }

    static boolean isBlankOrComment(String line) {
        String trimmed = line.trim();
        return trimmed.isEmpty() || trimmed.startsWith("#");
    }

    /** The names of the commands, for completion before a console runs. */
    static List<String> allNames() {
        return new Commands(null, null, null).names();
    }

    /** The names of the commands. */
    List<String> names() {
        List<String> names = new ArrayList<>();
        for (Command command : table) {
            names.add(command.name);
        }
        return names;
    }

    boolean quitRequested() {
        return quit;
    }

    /** Runs one line; false when it failed. Blank lines and comments succeed. */
    boolean run(String line) {
        // Before trimming, which takes ESC and NUL for spaces.
        if (line.indexOf(ESCAPE) >= 0) {
            // Keys that a terminal without a line editor passes on as they are.
            io.reportError("error: the line holds terminal escape sequences (arrow or function keys?) and was not"
                    + " sent; type it again without them");
            return false;
        }
        if (line.indexOf(NUL) >= 0) {
            // The client's text would end there.
            io.reportError("error: the line holds a NUL character (U+0000), where the client's text would end,"
                    + " and was not sent");
            return false;
        }
        String trimmed = line.trim();
        if (isBlankOrComment(trimmed)) {
            return true;
        }
        if (!trimmed.startsWith(":")) {
            Command meant = meantBy(trimmed);
            if (meant != null) {
                io.reportError(trimmed + " was not sent to the client: the console's " + meant.name + " " + meant.help
                        + "; :exec " + trimmed + " sends it to the client");
                return false;
            }
            return exec(trimmed);
        }
        int space = firstSpace(trimmed);
        String name = space < 0 ? trimmed : trimmed.substring(0, space);
        Command.Arguments arguments = new Command.Arguments(space < 0 ? "" : trimmed.substring(space).trim());
        Command command = named(name);
        if (command == null) {
            io.reportError("error: unknown command " + name + " (:help lists them)");
            return false;
        }
        if (!command.fits(arguments)) {
            return usage(command);
        }
        try {
            return command.run(arguments);
        } catch (NumberFormatException e) {
            return usage(command);
        }
    }

    private static final char ESCAPE = '\u001b';
    private static final char NUL = '\u0000';

    private Command named(String name) {
        for (Command command : table) {
            if (command.name.equals(name)) {
                return command;
            }
        }
        return null;
    }

    /** The command whose bare word the line is, or null. */
    private Command meantBy(String line) {
        for (Command command : table) {
            if (command.bareWords.contains(line)) {
                return command;
            }
        }
        return null;
    }

    private boolean exec(String command) {
        int code = VAXOAPI.exec(command);
        if (code != 0) {
            return fail("exec returned " + code);
        }
        io.println("exec: 0");
        return true;
    }

    private boolean text(String nativeName, String result) {
        if (result != null) {
            io.println(nativeName + ": " + result);
            noteFilledBuffer(nativeName, result);
            return true;
        }
        if (VAXOAPI.get_last_error() == 0) {
            io.println(nativeName + ": (empty)");
            return true;
        }
        return fail(nativeName + " failed");
    }

    private boolean title(int index) {
        String title = VAXOAPI.get_title(index);
        io.println("get_title " + index + ": " + (title != null ? title : "none"));
        if (title != null) {
            noteFilledBuffer("get_title", title);
        }
        return true;
    }

    /** Says when a result is as long as the result buffer holds, in the local code page the client wrote it in. */
    private void noteFilledBuffer(String nativeName, String result) {
        int bytes = result.getBytes(InputText.scriptFiles()).length;
        if (bytes >= RESULT_BUFFER_BYTES - 1) {
            io.println("(" + nativeName + ": the result filled the " + (RESULT_BUFFER_BYTES - 1)
                    + " bytes the result buffer holds, so the client may have cut it short)");
        }
    }

    private boolean destination(String host, int port) {
        VAXOAPI.setDestHost(host);
        io.println("setDestHost: " + host);
        return status("setDestPort", VAXOAPI.setDestPort(port));
    }

    private boolean source(String host, int port) {
        VAXOAPI.setSrcHost(host);
        io.println("setSrcHost: " + host);
        return status("setSrcPort", VAXOAPI.setSrcPort(port));
    }

    private boolean ping(String host, int port, int timeout) {
        boolean reachable = VAXOAPI.pingServer(host, port, timeout);
        io.println("pingServer: " + host + " port " + port + (reachable ? " reachable" : " not reachable"));
        return true;
    }

    private boolean listen(String host, int a, int b, int c, int d) {
        int id = VAXOAPI.add_event_listener(host, a, b, c, d);
        if (id < 0) {
            return fail("add_event_listener returned " + id);
        }
        io.println("add_event_listener: id " + id);
        return true;
    }

    private boolean status() {
        io.println("console " + version + ", Java " + System.getProperty("java.version")
                + " (" + System.getProperty("sun.arch.data.model", "?") + "-bit)");
        io.println("client library " + VAXOAPI.vx_version_major() + "." + VAXOAPI.vx_version_minor());
        io.println("client initialised: " + yesNo(VAXOAPI.vx_is_client_initialized()));
        io.println("server started: " + yesNo(VAXOAPI.vx_is_server_started()));
        io.println("get_pl " + VAXOAPI.get_pl() + ", get_plsize " + VAXOAPI.get_plsize());
        io.println("last error: " + VAXOAPI.get_last_error());
        io.println("class: " + jarOf(VAXOAPI.class));
        for (LoadedLibrary bridge : LoadedLibraries.of(LoadedLibrary.Role.BRIDGE)) {
            io.println("bridge: " + LoadedLibraries.where(bridge));
        }
        for (LoadedLibrary client : LoadedLibraries.of(LoadedLibrary.Role.CLIENT)) {
            io.println("client: " + LoadedLibraries.where(client)
                    + (LoadedLibraries.isStandIn(client) ? " (the stand-in, not a real client)" : ""));
        }
        io.println("deliveries since the previous :wait: " + deliveries.sinceLastWait());
        return true;
    }

    private boolean await(int count, long millis) {
        String name = ":wait";
        if (count < 1 || millis < 0) {
            return usage(named(name));
        }
        if (io.interactive()) {
            io.println("waiting for " + deliveries(count) + ", " + millis + " ms at most; Ctrl-C stops");
        }
        long arrived;
        try {
            arrived = deliveries.await(count, millis);
        } catch (InterruptedException e) {
            io.reportError("error: " + name + " interrupted");
            return false;
        }
        if (arrived >= count) {
            io.println("waited for " + deliveries(count));
            return true;
        }
        io.reportError("error: " + deliveries(count) + " did not arrive within " + millis + " ms (" + arrived + " did)");
        return false;
    }

    private static String deliveries(long count) {
        return count + (count == 1 ? " delivery" : " deliveries");
    }

    private boolean help() {
        int width = BARE_LINE[0].length();
        for (Command command : table) {
            width = Math.max(width, command.synopsis().length());
        }
        String format = "%-" + (width + 2) + "s%s";
        io.println(String.format(format, BARE_LINE[0], BARE_LINE[1]));
        for (Command command : table) {
            io.println(String.format(format, command.synopsis(), command.help));
        }
        return true;
    }

    private boolean status(String nativeName, int code) {
        if (code != 0) {
            return fail(nativeName + " returned " + code);
        }
        io.println(nativeName + ": 0");
        return true;
    }

    private boolean fail(String what) {
        int lastError = VAXOAPI.get_last_error();
        String why = lastError == VAXOAPI.CONVERSION_FAILED
                ? " (the text has characters the local code page lacks)" : "";
        io.reportError("error: " + what + "; last error " + lastError + why);
        return false;
    }

    private boolean usage(Command command) {
        io.reportError("error: usage: " + command.synopsis());
        return false;
    }

    private static String jarOf(Class<?> type) {
        try {
            return new File(type.getProtectionDomain().getCodeSource().getLocation().toURI()).getPath();
        } catch (SecurityException | NullPointerException | URISyntaxException | IllegalArgumentException e) {
            return type.getName() + " (location unknown)";
        }
    }

    private static String yesNo(int flag) {
        return flag != 0 ? "yes" : "no";
    }

    private static int firstSpace(String text) {
        for (int i = 0; i < text.length(); ++i) {
            if (Character.isWhitespace(text.charAt(i))) {
                return i;
            }
        }
        return -1;
    }
}

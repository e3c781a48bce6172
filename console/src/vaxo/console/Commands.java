package vaxo.console;

import java.io.File;
import java.net.URISyntaxException;

import vaxo.api.wrapper.VAXOAPI;

/** Runs console lines: parses each, calls the natives it names, prints the outcome. */
final class Commands {
    static final long DEFAULT_WAIT_MILLIS = 5000;

    private static final String[][] HELP = {
        {"TEXT", "runs TEXT (exec); a line that starts with ':' needs :exec"},
        {":exec TEXT", "runs TEXT (exec)"},
        {":eval TEXT", "evaluates TEXT (eval)"},
        {":format TEXT", "formats TEXT (format)"},
        {":title N", "title number N (get_title)"},
        {":init N", "init"},
        {":uninit", "uninit"},
        {":client HOST A B C D", "init_client"},
        {":uninit_client", "uninit_client"},
        {":server HOST PORT", "init_server"},
        {":stop", "stop_server"},
        {":dest HOST PORT", "setDestHost, setDestPort"},
        {":src HOST PORT", "setSrcHost, setSrcPort"},
        {":timeout N", "setTimeout"},
        {":rehash", "rehash"},
        {":ping HOST PORT TIMEOUT", "pingServer"},
        {":listen HOST A B C D", "add_event_listener; prints the listener's id"},
        {":unlisten HOST ID", "remove_event_listener"},
        {":status", "versions, client and server state, list, last error, libraries loaded"},
        {":wait N [MILLIS]", "waits until N messages or events have arrived since the previous :wait (or the start), "
                + DEFAULT_WAIT_MILLIS + " ms at most by default"},
        {":help", "this list"},
        {":quit", "leaves; so does the end of input"},
    };

    private final LineIO io;
    private final Deliveries deliveries;
    private boolean quit;

    Commands(LineIO io, Deliveries deliveries) {
        this.io = io;
        this.deliveries = deliveries;
    }

    static boolean isBlankOrComment(String line) {
        String trimmed = line.trim();
        return trimmed.isEmpty() || trimmed.startsWith("#");
    }

    boolean quitRequested() {
        return quit;
    }

    /** Runs one line; false when it failed. Blank lines and comments succeed. */
    boolean run(String line) {
        String trimmed = line.trim();
        if (isBlankOrComment(trimmed)) {
            return true;
        }
        if (!trimmed.startsWith(":")) {
            return exec(trimmed);
        }
        int space = firstSpace(trimmed);
        String name = space < 0 ? trimmed : trimmed.substring(0, space);
        String rest = space < 0 ? "" : trimmed.substring(space).trim();
        String[] args = rest.isEmpty() ? new String[0] : rest.split("\\s+");
        try {
            return dispatch(name, rest, args);
        } catch (NumberFormatException e) {
            return usage(name);
        }
    }

    private boolean dispatch(String name, String rest, String[] args) {
        switch (name) {
            case ":exec":
                return rest.isEmpty() ? usage(name) : exec(rest);
            case ":eval":
                return rest.isEmpty() ? usage(name) : text("eval", VAXOAPI.eval(rest));
            case ":format":
                return rest.isEmpty() ? usage(name) : text("format", VAXOAPI.format(rest));
            case ":title":
                return args.length != 1 ? usage(name) : title(number(args[0]));
            case ":init":
                return args.length != 1 ? usage(name) : status("init", VAXOAPI.init(number(args[0])));
            case ":uninit":
                return args.length != 0 ? usage(name) : status("uninit", VAXOAPI.uninit());
            case ":client":
                return args.length != 5 ? usage(name) : status("init_client",
                        VAXOAPI.init_client(args[0], number(args[1]), number(args[2]), number(args[3]), number(args[4])));
            case ":uninit_client":
                return args.length != 0 ? usage(name) : status("uninit_client", VAXOAPI.uninit_client());
            case ":server":
                return args.length != 2 ? usage(name) : status("init_server", VAXOAPI.init_server(args[0], number(args[1])));
            case ":stop":
                return args.length != 0 ? usage(name) : status("stop_server", VAXOAPI.stop_server());
            case ":dest":
                return args.length != 2 ? usage(name) : destination(args[0], number(args[1]));
            case ":src":
                return args.length != 2 ? usage(name) : source(args[0], number(args[1]));
            case ":timeout":
                return args.length != 1 ? usage(name) : status("setTimeout", VAXOAPI.setTimeout(number(args[0])));
            case ":rehash":
                return args.length != 0 ? usage(name) : status("rehash", VAXOAPI.rehash());
            case ":ping":
                return args.length != 3 ? usage(name) : ping(args[0], number(args[1]), number(args[2]));
            case ":listen":
                return args.length != 5 ? usage(name) : listen(args[0], number(args[1]), number(args[2]), number(args[3]), number(args[4]));
            case ":unlisten":
                return args.length != 2 ? usage(name) : status("remove_event_listener",
                        VAXOAPI.remove_event_listener(args[0], number(args[1])));
            case ":status":
                return args.length != 0 ? usage(name) : status();
            case ":wait":
                if (args.length < 1 || args.length > 2) {
                    return usage(name);
                }
                return await(number(args[0]), args.length == 2 ? Long.parseLong(args[1]) : DEFAULT_WAIT_MILLIS, name);
            case ":help":
                return help();
            case ":quit":
                quit = true;
                return true;
            default:
                io.println("error: unknown command " + name + " (:help lists them)");
                return false;
        }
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
        return true;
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
        String bridge = System.mapLibraryName(VAXOAPI.bridgeLibraryName());
        String client = System.mapLibraryName(VAXOAPI.clientLibraryName());
        io.println("console " + VxConsole.version() + ", Java " + System.getProperty("java.version")
                + " (" + System.getProperty("sun.arch.data.model", "?") + "-bit)");
        io.println("client library " + VAXOAPI.vx_version_major() + "." + VAXOAPI.vx_version_minor());
        io.println("client initialised: " + yesNo(VAXOAPI.vx_is_client_initialized()));
        io.println("server started: " + yesNo(VAXOAPI.vx_is_server_started()));
        io.println("get_pl " + VAXOAPI.get_pl() + ", get_plsize " + VAXOAPI.get_plsize());
        io.println("last error: " + VAXOAPI.get_last_error());
        io.println("class: " + jarOf(VAXOAPI.class));
        io.println("bridge: " + located(bridge));
        String clientPath = LoadedLibraries.clientPath();
        io.println("client: " + (clientPath != null ? clientPath : located(client))
                + (LoadedLibraries.isStandIn(clientPath) ? " (the stand-in, not a real client)" : ""));
        io.println("deliveries since the previous :wait: " + deliveries.sinceLastWait());
        return true;
    }

    private boolean await(int count, long millis, String name) {
        if (count < 1 || millis < 0) {
            return usage(name);
        }
        long arrived;
        try {
            arrived = deliveries.await(count, millis);
        } catch (InterruptedException e) {
            io.println("error: " + name + " interrupted");
            return false;
        }
        if (arrived >= count) {
            io.println("waited for " + deliveries(count));
            return true;
        }
        io.println("error: " + deliveries(count) + " did not arrive within " + millis + " ms (" + arrived + " did)");
        return false;
    }

    private static String deliveries(long count) {
        return count + (count == 1 ? " delivery" : " deliveries");
    }

    private boolean help() {
        int width = 0;
        for (String[] row : HELP) {
            width = Math.max(width, row[0].length());
        }
        for (String[] row : HELP) {
            io.println(String.format("%-" + (width + 2) + "s%s", row[0], row[1]));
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
        io.println("error: " + what + "; last error " + lastError + why);
        return false;
    }

    private boolean usage(String name) {
        for (String[] row : HELP) {
            if (row[0].equals(name) || row[0].startsWith(name + " ")) {
                io.println("error: usage: " + row[0]);
                return false;
            }
        }
        io.println("error: bad arguments for " + name);
        return false;
    }

    private static String located(String fileName) {
        String path = LoadedLibraries.pathOf(fileName);
        return path != null ? path : fileName + " (location unknown)";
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

    private static int number(String text) {
        return Integer.parseInt(text);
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

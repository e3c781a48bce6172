package vaxo.console;

import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.lang.reflect.InvocationTargetException;

import vaxo.api.wrapper.VAXOAPI;

/**
 * vxconsole [SCRIPT | -]: drives the client library through the bridge, one
 * command a line. With a terminal it is interactive; with a script file or
 * piped input it runs unattended and echoes each command. The exit status is
 * 0 when every command succeeded, 1 when one failed, 2 when it could not start.
 */
public final class VxConsole {
    static final String PROMPT = "vx> ";

    private static final int EXIT_SUCCEEDED = 0;
    private static final int EXIT_COMMAND_FAILED = 1;
    private static final int EXIT_CANNOT_START = 2;
    private static final String USAGE = "usage: vxconsole [SCRIPT | -]\n"
            + "Runs the commands of SCRIPT, of standard input (-, or when it is not a terminal),\n"
            + "or typed at the terminal; :help lists them.";

    private VxConsole() {
    }

    public static void main(String[] args) {
        System.exit(run(args));
    }

    static String version() {
        String version = VxConsole.class.getPackage().getImplementationVersion();
        return version != null ? version : "(unknown version)";
    }

    private static int run(String[] args) {
        if (args.length == 1 && (args[0].equals("-h") || args[0].equals("--help"))) {
            System.out.println(USAGE);
            return EXIT_SUCCEEDED;
        }
        if (args.length > 1 || (args.length == 1 && args[0].startsWith("-") && !args[0].equals("-"))) {
            System.err.println(USAGE);
            return EXIT_CANNOT_START;
        }
        String script = args.length == 1 ? args[0] : "-";
        StringBuilder noEditing = new StringBuilder();
        LineIO io;
        try {
            io = open(script, noEditing);
        } catch (IOException e) {
            System.err.println("vxconsole: cannot read " + script + ": " + e.getMessage());
            return EXIT_CANNOT_START;
        }
        try {
            return session(io, noEditing.toString());
        } catch (LinkageError e) {
            System.err.println("vxconsole: " + e);
            return EXIT_CANNOT_START;
        } finally {
            io.close();
        }
    }

    private static LineIO open(String script, StringBuilder noEditing) throws IOException {
        if (!script.equals("-")) {
            return new PlainLineIO(new BufferedReader(new InputStreamReader(new FileInputStream(script))),
                    System.out, false);
        }
        BufferedReader stdin = new BufferedReader(new InputStreamReader(System.in));
        if (System.console() == null) {
            return new PlainLineIO(stdin, System.out, false);
        }
        try {
            return LineEditorIO.open();
        } catch (ClassNotFoundException e) {
            noEditing.append("JLine 2 is not on the class path; Debian's libjline2-java brings it");
        } catch (InvocationTargetException e) {
            noEditing.append("JLine 2 could not start: ").append(e.getCause());
        } catch (Throwable t) {
            noEditing.append("JLine 2 could not start: ").append(t);
        }
        return new PlainLineIO(stdin, System.out, true);
    }

    private static int session(LineIO io, String noEditing) {
        Deliveries deliveries = new Deliveries(io, Thread.currentThread());
        VAXOAPI.addMessageListener(deliveries);
        VAXOAPI.addEventListener(deliveries);
        if (io.interactive()) {
            io.println("vxconsole " + version() + ": client library " + VAXOAPI.vx_version_major() + "."
                    + VAXOAPI.vx_version_minor() + " through " + VAXOAPI.bridgeLibraryName()
                    + "; :help lists the commands, :quit leaves");
            if (!noEditing.isEmpty()) {
                io.println("(no line editing: " + noEditing + ")");
            }
        }
        boolean succeeded = register(io);
        Commands commands = new Commands(io, deliveries);
        while (!commands.quitRequested()) {
            String line;
            try {
                line = io.readLine(PROMPT);
            } catch (IOException e) {
                io.println("error: cannot read: " + e.getMessage());
                succeeded = false;
                break;
            }
            if (line == null) {
                break;
            }
            if (!io.interactive()) {
                io.println(Commands.isBlankOrComment(line) ? line : PROMPT + line);
            }
            if (!commands.run(line)) {
                succeeded = false;
            }
        }
        return succeeded ? EXIT_SUCCEEDED : EXIT_COMMAND_FAILED;
    }

    private static boolean register(LineIO io) {
        int message = VAXOAPI.register_msg_callback();
        int event = VAXOAPI.register_evt_callback();
        if (message != 0 || event != 0) {
            io.println("error: registering the callbacks: register_msg_callback " + message
                    + ", register_evt_callback " + event + "; last error " + VAXOAPI.get_last_error());
            return false;
        }
        io.println("callbacks registered: messages and events print as they arrive");
        return true;
    }
}

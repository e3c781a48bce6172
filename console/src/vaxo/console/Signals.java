package vaxo.console;

import java.io.File;
import java.io.IOException;
import java.lang.reflect.Proxy;

/** POSIX signals: handled through the JDK's sun.misc.Signal where the JDK has one, sent through the shell. */
final class Signals {
    /** The shell every POSIX system has, whose kill sends a signal by name. */
    private static final String SHELL = "/bin/sh";

    private Signals() {
    }

    /**
     * Stops the console's process group with SIGTSTP, as the terminal does on
     * Ctrl-Z where it makes the signal itself, and returns once it is
     * continued; at once where no job-control shell could continue it (the
     * system then discards the signal). The JDK raises only signals it
     * handles, so the shell's kill sends it. That shell is in the group and
     * stops with it: it ends only once the group is continued, so the console
     * cannot take the terminal back before it stopped. False when the signal
     * could not be sent.
     */
    static boolean stopAsByTerminal() {
        try {
            Process kill = new ProcessBuilder(SHELL, "-c", "kill -s TSTP 0")
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                    .redirectError(ProcessBuilder.Redirect.DISCARD)
                    .start();
            return kill.waitFor() == 0;
        } catch (IOException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
    }

    /** Runs action on each signal of that name (INT for SIGINT); false when the JDK cannot. */
    static boolean handle(String name, Runnable action) {
        try {
            Class<?> signal = Class.forName("sun.misc.Signal");
            Class<?> handler = Class.forName("sun.misc.SignalHandler");
            Object proxy = Proxy.newProxyInstance(handler.getClassLoader(), new Class<?>[] {handler},
                    (self, method, args) -> {
                        switch (method.getName()) {
                            case "handle":
                                action.run();
                                return null;
                            case "equals":
                                return self == args[0];
                            case "hashCode":
                                return System.identityHashCode(self);
                            default:
                                return name + " handler";
                        }
                    });
            signal.getMethod("handle", signal, handler)
                    .invoke(null, signal.getConstructor(String.class).newInstance(name), proxy);
            return true;
        } catch (ReflectiveOperationException | RuntimeException | LinkageError e) {
            System.err.println("vxconsole: SIG" + name + " keeps its default action: " + e);
            return false;
        }
    }
}

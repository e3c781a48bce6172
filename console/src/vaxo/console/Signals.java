package vaxo.console;

import java.lang.reflect.Proxy;

/** Handling of a POSIX signal through the JDK's sun.misc.Signal, where the JDK has one. */
final class Signals {
    private Signals() {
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

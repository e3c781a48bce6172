package vaxo.api.wrapper;

import java.io.File;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import vaxo.standin.StandIn;

/**
 * A JVM of its own holding two copies of the class, as two applications of a
 * server do: CopiesProbe JAR1 JAR2 loads the class of each jar in a class
 * loader of its own, one after the other, adds a listener to each and
 * registers each, then has the client send three messages and prints which
 * copy heard them. The class path holds neither jar.
 */
public final class CopiesProbe {
    private static final String API_CLASS = "vaxo.api.wrapper.VAXOAPI";

    private CopiesProbe() {
    }

    public static void main(String[] args) throws Exception {
        StandIn.reset();
        List<List<Object>> heard = new ArrayList<List<Object>>();
        for (int i = 1; i <= 2; i++) {
            URL jar = new File(args[i - 1]).toURI().toURL();
            ClassLoader loader = new URLClassLoader(new URL[] {jar}, ClassLoader.getSystemClassLoader().getParent());
            Class<?> api = Class.forName(API_CLASS, true, loader);
            String copy = "copy " + i;
            System.out.println(copy + " available " + api.getMethod("isAvailable").invoke(null));
            Throwable cause = (Throwable) api.getMethod("unavailabilityCause").invoke(null);
            if (cause != null) {
                System.out.println(copy + " cause " + cause.getMessage());
            }
            List<Object> messages = Collections.synchronizedList(new ArrayList<Object>());
            Class<?> listener = loader.loadClass(API_CLASS + "$MessageListener");
            api.getMethod("addMessageListener", listener).invoke(null, ReflectedListener.of(listener, messages));
            heard.add(messages);
            System.out.println(copy + " registers " + call(api.getMethod("register_msg_callback")));
        }
        System.out.println("delivered " + StandIn.run(1, 3, StandIn.MESSAGES, "m".getBytes(StandardCharsets.US_ASCII),
                true));
        for (int i = 1; i <= 2; i++) {
            System.out.println("copy " + i + " heard " + heard.get(i - 1));
        }
    }

    /** The native's result, or the error it threw. */
    private static Object call(Method method) throws IllegalAccessException {
        try {
            return method.invoke(null);
        } catch (InvocationTargetException e) {
            return e.getCause();
        }
    }
}

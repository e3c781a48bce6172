package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.StandIn;

/**
 * Runs in a JVM whose class path lacks the class: it is loaded only through a
 * child loader over its jar (system property vx.test.apijar), so this test
 * reaches it by reflection alone.
 */
@Tag("child-class-loader")
class ChildClassLoaderTest {
    private static final String API_CLASS = "vaxo.api.wrapper.VAXOAPI";

    @Test
    void registrationFindsTheClassOfAChildLoaderAndCallbacksArrive() throws Exception {
        assertThrows(ClassNotFoundException.class, () -> Class.forName(API_CLASS));
        URL jar = new File(System.getProperty("vx.test.apijar")).toURI().toURL();
        List<Object> messages = Collections.synchronizedList(new ArrayList<Object>());
        List<Object> events = Collections.synchronizedList(new ArrayList<Object>());
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar}, ChildClassLoaderTest.class.getClassLoader())) {
            Class<?> api = Class.forName(API_CLASS, true, loader);
            assertSame(loader, api.getClassLoader());
            Class<?> messageListener = loader.loadClass(API_CLASS + "$MessageListener");
            Class<?> eventListener = loader.loadClass(API_CLASS + "$EventListener");
            api.getMethod("addMessageListener", messageListener).invoke(null, ReflectedListener.of(messageListener, messages));
            api.getMethod("addEventListener", eventListener).invoke(null, ReflectedListener.of(eventListener, events));
            StandIn.reset();
            assertEquals(0, api.getMethod("register_msg_callback").invoke(null));
            assertEquals(0, api.getMethod("register_evt_callback").invoke(null));

            assertEquals(6, StandIn.run(1, 3, StandIn.MESSAGES | StandIn.EVENTS,
                    "c".getBytes(StandardCharsets.US_ASCII), true));
            assertEquals(Arrays.asList("c0:0", "c0:1", "c0:2"), messages);
            assertEquals(Arrays.asList(0, 1, 2), events);
        }
    }
}

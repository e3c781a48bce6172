package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.HashMap;
import java.util.Map;
import java.util.TreeSet;
import org.junit.jupiter.api.Test;
import vaxo.standin.StandIn;

/**
 * Every native with a String parameter, found by reflection, given null: the
 * one table of the messages that name the parameter.
 */
class NullArgumentsTest {
    private static final Map<String, String> EXPECTED_MESSAGES = new HashMap<String, String>();

    static {
        for (String host : new String[] {"init_client", "init_server", "add_event_listener",
                "remove_event_listener", "pingServer", "setDestHost", "setSrcHost"}) {
            EXPECTED_MESSAGES.put(host, "host == null");
        }
        EXPECTED_MESSAGES.put("exec", "command == null");
        EXPECTED_MESSAGES.put("eval", "command == null");
        EXPECTED_MESSAGES.put("format", "format == null");
    }

    @Test
    void nullStringThrowsNamingTheParameterAndCallsNothing() throws Exception {
        StandIn.reset();
        StandIn.scriptResult(vaxo.standin.ClientFunction.vx_exec, 77);
        VAXOAPI.exec("leave a code");
        StandIn.reset();
        TreeSet<String> seen = new TreeSet<String>();
        for (Method method : VAXOAPI.class.getDeclaredMethods()) {
            if (!Modifier.isNative(method.getModifiers()) || !takesString(method)) {
                continue;
            }
            seen.add(method.getName());
            Object[] args = new Object[method.getParameterCount()];
            for (int i = 0; i < args.length; i++) {
                args[i] = method.getParameterTypes()[i] == int.class ? (Object) 0 : null;
            }
            try {
                method.invoke(null, args);
                fail(method.getName() + " accepted null");
            } catch (InvocationTargetException e) {
                assertInstanceOf(NullPointerException.class, e.getCause(), method.getName());
                assertEquals(EXPECTED_MESSAGES.get(method.getName()), e.getCause().getMessage(), method.getName());
            }
            assertEquals(0, StandIn.totalCalls(), method.getName() + " reached the client");
        }
        assertEquals(new TreeSet<String>(EXPECTED_MESSAGES.keySet()), seen);
        assertEquals(77, VAXOAPI.get_last_error(), "a null argument changed the last error");
    }

    private static boolean takesString(Method method) {
        for (Class<?> type : method.getParameterTypes()) {
            if (type == String.class) {
                return true;
            }
        }
        return false;
    }
}

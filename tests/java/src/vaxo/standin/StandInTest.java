package vaxo.standin;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import vaxo.api.wrapper.VAXOAPI;

/**
 * Stand-in checks: the stand-in client itself behaves as vx_standin.h says,
 * which the bridge's tests rely on. A failure here is the stand-in's, not the
 * bridge's.
 */
class StandInTest {
    @BeforeEach
    void reset() {
        StandIn.reset();
    }

    @Test
    void unscriptedClientAndServerStateBehavesPlausibly() {
        assertEquals(0, VAXOAPI.vx_is_client_initialized());
        assertEquals(0, VAXOAPI.init_client("example.org", 1, 2, 3, 4));
        assertEquals(1, VAXOAPI.vx_is_client_initialized());
        assertEquals(0, VAXOAPI.init_server("0.0.0.0", 9000));
        assertEquals(1, VAXOAPI.vx_is_server_started());
        assertEquals(0, VAXOAPI.stop_server());
        assertEquals(0, VAXOAPI.vx_is_server_started());
        assertEquals(0, VAXOAPI.uninit());
        assertEquals(0, VAXOAPI.vx_is_client_initialized());
    }

    @Test
    void unscriptedTitlesAndEvalsBehavePlausibly() {
        assertEquals("Title 2", VAXOAPI.get_title(2));
        assertNull(VAXOAPI.get_title(4));
        assertEquals("1+1", VAXOAPI.eval("1+1"));
    }

    @Test
    void clientFunctionIdsMatchTheStandIn() {
        for (ClientFunction f : ClientFunction.values()) {
            assertEquals(f.name(), StandIn.functionName(f.ordinal()));
        }
        assertEquals(null, StandIn.functionName(ClientFunction.values().length));
    }
}

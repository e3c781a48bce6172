package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Collections;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

/**
 * Runs in a JVM whose class path holds a build of the class without
 * "event_callback": the class is found, the event method is not.
 */
@Tag("no-event-callback")
class MissingEventCallbackTest {
    private static final String REGISTER_EVT_EXPORT = "Java_vaxo_api_wrapper_VAXOAPI_register_1evt_1callback";

    @BeforeEach
    void reset() {
        StandIn.reset();
    }

    @Test
    void registrationReturnsTheClientsResultAndJavaSeesTheLookupError() {
        StandIn.scriptResult(ClientFunction.vx_register_evt_callback, 42);
        String bridge = new File(System.getProperty("vx.test.libdir"), System.mapLibraryName(VAXOAPI.bridgeLibraryName()))
                .getAbsolutePath();
        Throwable[] thrown = new Throwable[1];
        assertEquals(42, StandIn.callRegistration(bridge, REGISTER_EVT_EXPORT, thrown));
        assertTrue(thrown[0] instanceof NoSuchMethodError, String.valueOf(thrown[0]));
        assertTrue(thrown[0].getMessage().contains("event_callback"), thrown[0].getMessage());

        NoSuchMethodError seen = assertThrows(NoSuchMethodError.class, VAXOAPI::register_evt_callback);
        assertTrue(seen.getMessage().contains("event_callback"), seen.getMessage());
        assertEquals(2, StandIn.calls(ClientFunction.vx_register_evt_callback), "the client got the callback each time");
    }

    /**
     * The client delivers a backlog inside the registration, while the failed
     * method lookup has its exception pending: the message still arrives, and
     * the lookup's exception still reaches the caller.
     */
    @Test
    void aBacklogDeliveredInsideTheFailedRegistrationArrivesAndTheLookupErrorStays() {
        assertEquals(0, VAXOAPI.register_msg_callback());
        Received received = new Received().listen();
        try {
            assertTrue(StandIn.scriptRegistrationBacklog("backlog".getBytes(StandardCharsets.US_ASCII)));
            NoSuchMethodError seen = assertThrows(NoSuchMethodError.class, VAXOAPI::register_evt_callback);
            assertTrue(seen.getMessage().contains("event_callback"), seen.getMessage());
            assertEquals(Collections.singletonList("backlog"), received.messages());
            assertSame(Thread.currentThread(), received.messageThreads().get(0));
        } finally {
            received.stop();
        }
    }

    @Test
    void eventsStaySilentAndAttachNothingWhileMessagesArrive() throws Exception {
        assertThrows(NoSuchMethodError.class, VAXOAPI::register_evt_callback);
        assertEquals(0, VAXOAPI.register_msg_callback());
        Received received = new Received().listen();
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        int count = 10;
        try {
            long started = threads.getTotalStartedThreadCount();
            assertEquals(count, StandIn.run(1, count, StandIn.EVENTS, new byte[0], false));
            assertTrue(StandIn.deliverEventNow(7));
            assertEquals(Collections.emptyList(), received.events());
            assertEquals(started, threads.getTotalStartedThreadCount(), "threads attached to the VM");

            assertEquals(2, StandIn.run(1, 2, StandIn.MESSAGES, "m".getBytes(StandardCharsets.US_ASCII), true));
            assertEquals(Arrays.asList("m0:0", "m0:1"), received.messages());
            assertEquals(started + 2, threads.getTotalStartedThreadCount(), "threads attached to the VM");
        } finally {
            received.stop();
        }
    }
}

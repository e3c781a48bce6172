package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.Collections;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.StandIn;

/**
 * Runs in a new JVM in which nothing has registered a callback yet: no other
 * fresh-process test may register one.
 */
@Tag("fresh-process")
class CallbacksBeforeRegistrationTest {
    @Test
    void nothingReachesJavaOrAttachesBeforeEachRegistration() throws Exception {
        Received received = new Received().listen();
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        byte[] text = "early".getBytes(StandardCharsets.US_ASCII);
        int count = 10;
        int both = StandIn.MESSAGES | StandIn.EVENTS;
        try {
            long started = threads.getTotalStartedThreadCount();
            assertFalse(StandIn.deliverMessageNow(text));
            assertFalse(StandIn.deliverEventNow(1));
            assertEquals(0, StandIn.run(1, count, both, text, true));
            assertEquals(Collections.emptyList(), received.messages());
            assertEquals(Collections.emptyList(), received.events());
            assertEquals(started, threads.getTotalStartedThreadCount(), "threads attached to the VM");

            // Each delivery from a client thread attaches it once: what the count above would have shown.
            assertEquals(0, VAXOAPI.register_msg_callback());
            assertEquals(count, StandIn.run(1, count, both, text, true));
            assertEquals(count, received.messages().size());
            assertEquals(Collections.emptyList(), received.events());
            assertEquals(started + count, threads.getTotalStartedThreadCount(), "threads attached to the VM");

            assertEquals(0, VAXOAPI.register_evt_callback());
            assertEquals(2, StandIn.run(1, 1, both, text, true));
            assertEquals(Arrays.asList(0), received.events());
        } finally {
            received.stop();
        }
    }
}

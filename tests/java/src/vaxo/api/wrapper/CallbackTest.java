package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.lang.ref.WeakReference;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.IntSupplier;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

/**
 * Messages and events from the client reach the Java listeners: on the calling
 * Java thread, on a thread of the client's own, and on a native thread that
 * something else attached. CTest runs this under each locale the setup step
 * makes; the text cases are those of the code set in force.
 */
@Tag("code-set")
class CallbackTest {
    private Received received;

    @BeforeEach
    void registerAndListen() {
        StandIn.reset();
        assertEquals(0, VAXOAPI.register_msg_callback());
        assertEquals(0, VAXOAPI.register_evt_callback());
        received = new Received().listen();
    }

    @AfterEach
    void stopListening() {
        received.stop();
    }

    private static byte[] ascii(String text) {
        return text.getBytes(StandardCharsets.US_ASCII);
    }

    @Test
    void registrationsReturnTheClientsResultAndHandTheClientACallback() {
        Object[][] cases = {
            {ClientFunction.vx_register_msg_callback, (IntSupplier) VAXOAPI::register_msg_callback},
            {ClientFunction.vx_register_evt_callback, (IntSupplier) VAXOAPI::register_evt_callback},
        };
        int[] results = {7, -3, Integer.MIN_VALUE, 0};
        for (Object[] c : cases) {
            ClientFunction function = (ClientFunction) c[0];
            IntSupplier registration = (IntSupplier) c[1];
            for (int result : results) {
                StandIn.scriptResult(function, result);
                int before = StandIn.calls(function);
                assertEquals(result, registration.getAsInt(), function + " scripted " + result);
                assertEquals(before + 1, StandIn.calls(function), function.toString());
            }
        }
        assertTrue(StandIn.deliverMessageNow(ascii("after")));
        assertTrue(StandIn.deliverEventNow(5));
        assertEquals(Collections.singletonList("after"), received.messages());
        assertEquals(Collections.singletonList(5), received.events());
    }

    /** Java text, and the bytes the client sends for it. */
    private static String[][] textCasesFor(String codeset) {
        List<String[]> cases = new ArrayList<String[]>();
        cases.add(new String[] {"plain ASCII letters", "70 6C 61 69 6E 20 41 53 43 49 49 20 6C 65 74 74 65 72 73"});
        cases.add(new String[] {"", ""});  // the bridge's choice: an empty message arrives as ""
        if (codeset.equals("UTF-8")) {
            cases.add(new String[] {"caf\u00e9", "63 61 66 C3 A9"});
            cases.add(new String[] {"\u4e2d", "E4 B8 AD"});
            cases.add(new String[] {"\ud83d\ude00", "F0 9F 98 80"});
        } else if (codeset.equals("ISO-8859-1")) {
            cases.add(new String[] {"caf\u00e9", "63 61 66 E9"});
            cases.add(new String[] {"\u00ff\u00a0", "FF A0"});
        } else if (codeset.equals("EUC-JP")) {
            cases.add(new String[] {"\u4e2d", "C3 E6"});
            cases.add(new String[] {"\u65e5\u672c", "C6 FC CB DC"});
        } else {
            fail("no cases for the code set " + codeset + "; run under C.UTF-8, en_US.ISO-8859-1 or ja_JP.EUC-JP");
        }
        return cases.toArray(new String[0][]);
    }

    @Test
    void textArrivesAsTheSameCharactersOnAnyThread() throws Exception {
        for (String[] c : textCasesFor(StandIn.codeset())) {
            received.stop();
            received = new Received().listen();
            byte[] bytes = Bytes.hex(c[1]);
            assertTrue(StandIn.deliverMessageNow(bytes));
            assertEquals(1, StandIn.run(1, 1, StandIn.MESSAGES, bytes, false));
            assertEquals(Arrays.asList(c[0], c[0]), received.messages(), "client bytes " + c[1]);
        }
    }

    /** The bridge's choice: a null text from the client is not delivered. */
    @Test
    void aNullMessageFromTheClientReachesNoListener() {
        assertTrue(StandIn.deliverMessageNow(null));
        assertTrue(StandIn.deliverMessageNow(ascii("after")));
        assertEquals(Collections.singletonList("after"), received.messages());
    }

    @Test
    void eventsArriveWithTheirCodesOnAnyThread() throws Exception {
        int[] codes = {0, 1, -1, Integer.MIN_VALUE, Integer.MAX_VALUE};
        for (int code : codes) {
            assertTrue(StandIn.deliverEventNow(code));
        }
        assertEquals(3, StandIn.run(1, 3, StandIn.EVENTS, new byte[0], false));
        assertEquals(Arrays.asList(0, 1, -1, Integer.MIN_VALUE, Integer.MAX_VALUE, 0, 1, 2), received.events());
    }

    @Test
    void aSecondRegistrationOfEitherKindKeepsBothCallbacksWorking() throws Exception {
        assertEquals(0, VAXOAPI.register_msg_callback());
        assertEquals(2, StandIn.run(1, 1, StandIn.MESSAGES | StandIn.EVENTS, ascii("m"), true));
        assertEquals(0, VAXOAPI.register_evt_callback());
        assertEquals(2, StandIn.run(1, 1, StandIn.MESSAGES | StandIn.EVENTS, ascii("e"), true));
        assertEquals(Arrays.asList("m0:0", "e0:0"), received.messages());
        assertEquals(Arrays.asList(0, 0), received.events());
    }

    @Test
    void aClientThreadIsAttachedForTheCallAndDetachedAfterwards() throws Exception {
        assertEquals(3, StandIn.run(1, 3, StandIn.MESSAGES, ascii("t"), true));
        assertEquals(Arrays.asList("t0:0", "t0:1", "t0:2"), received.messages());
        for (Thread thread : received.messageThreads()) {
            assertNotSame(Thread.currentThread(), thread);
            assertFalse(thread.isAlive(), thread + " is still attached");
        }
    }

    @Test
    void aListenerThatThrowsStopsNeitherTheOtherListenersNorTheClientThread() throws Exception {
        VAXOAPI.MessageListener failingOnMessages = text -> {
            throw new IllegalStateException("listener fails on " + text);
        };
        VAXOAPI.EventListener failingOnEvents = code -> {
            throw new Error("listener fails on " + code);
        };
        AtomicInteger reported = new AtomicInteger();
        Thread.UncaughtExceptionHandler previous = Thread.getDefaultUncaughtExceptionHandler();
        Thread.setDefaultUncaughtExceptionHandler((thread, failure) -> reported.incrementAndGet());
        received.stop();
        VAXOAPI.addMessageListener(failingOnMessages);
        VAXOAPI.addEventListener(failingOnEvents);
        Received after = new Received().listen();
        try {
            int count = 100;
            assertEquals(2 * count, StandIn.run(1, count, StandIn.MESSAGES | StandIn.EVENTS, ascii("x"), true));
            assertTrue(StandIn.deliverMessageNow(ascii("on the Java thread")));
            assertEquals(count + 1, after.messages().size());
            assertEquals(count, after.events().size());
            assertEquals(2 * count + 1, reported.get());
        } finally {
            after.stop();
            VAXOAPI.removeMessageListener(failingOnMessages);
            VAXOAPI.removeEventListener(failingOnEvents);
            Thread.setDefaultUncaughtExceptionHandler(previous);
        }
    }

    @Test
    void aSynchronousCallbackRunsOnTheCallingThreadAndLeavesItAttached() {
        assertTrue(StandIn.deliverMessageNow(ascii("now")));
        assertEquals(4, StandIn.deliverHere(2, StandIn.MESSAGES | StandIn.EVENTS, ascii("here"), true));
        assertEquals(Arrays.asList("now", "here0:0", "here0:1"), received.messages());
        assertEquals(Arrays.asList(0, 1), received.events());
        for (Thread thread : received.messageThreads()) {
            assertSame(Thread.currentThread(), thread);
        }
        assertTrue(StandIn.deliverMessageOnAttachedThread(ascii("elsewhere")),
                "the callback detached a thread that something else had attached");
        assertEquals("elsewhere", received.messages().get(3));
        assertEquals(StandIn.ATTACHED_THREAD_NAME, received.messageThreads().get(3).getName());
    }

    /**
     * A callback on a thread with an exception pending runs the listeners with
     * none pending, and the thread's own exception still reaches its caller.
     */
    @Test
    void anExceptionPendingOnTheCallingThreadIsSetAsideForTheCallbacksAndStillThrown() {
        IllegalStateException pending = new IllegalStateException("pending before the callbacks");
        IllegalStateException seen = assertThrows(IllegalStateException.class,
                () -> StandIn.deliverWithExceptionPending(pending, ascii("despite it"), 8));
        assertSame(pending, seen);
        assertEquals("", StandIn.callsWithExceptionPending());
        assertEquals(Collections.singletonList("despite it"), received.messages());
        assertEquals(Collections.singletonList(8), received.events());
        assertSame(Thread.currentThread(), received.messageThreads().get(0));
    }

    /**
     * Each message's string is a local reference of the one native call that
     * delivers them all; unless the bridge deletes it after each call, every
     * string stays reachable until that call returns.
     */
    @Test
    void manySynchronousMessagesInOneNativeCallLeaveNothingBehind() {
        final int count = 100000;
        final int sampleEvery = 10000;
        final int gcAttempts = 20;
        received.stop();
        List<WeakReference<String>> samples = new ArrayList<WeakReference<String>>();
        int[] stillReachable = {-1};
        AtomicInteger seen = new AtomicInteger();
        VAXOAPI.MessageListener sampler = text -> {
            int n = seen.incrementAndGet();
            if (n % sampleEvery == 1) {
                samples.add(new WeakReference<String>(text));
            }
            if (n == count) {
                for (int attempt = 0; attempt < gcAttempts && reachable(samples) > 0; attempt++) {
                    System.gc();
                }
                stillReachable[0] = reachable(samples);
            }
        };
        VAXOAPI.addMessageListener(sampler);
        try {
            assertEquals(count, StandIn.deliverHere(count, StandIn.MESSAGES, ascii("many "), true));
        } finally {
            VAXOAPI.removeMessageListener(sampler);
        }
        assertEquals(count, seen.get());
        assertEquals(count / sampleEvery, samples.size());
        assertEquals(0, stillReachable[0], "messages still held by local references within the native call");
    }

    private static int reachable(List<WeakReference<String>> references) {
        int n = 0;
        for (WeakReference<String> reference : references) {
            if (reference.get() != null) {
                n++;
            }
        }
        return n;
    }
}

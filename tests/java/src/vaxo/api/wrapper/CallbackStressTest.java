package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicIntegerArray;
import java.util.concurrent.atomic.AtomicLong;
import org.junit.jupiter.api.Test;
import vaxo.standin.StandIn;

/**
 * Client threads deliver numbered messages and events while Java threads run
 * commands. The sizes are system properties so that tests/java/soak.sh can run
 * the same test for longer.
 */
class CallbackStressTest {
    private static final int CLIENT_THREADS = Integer.getInteger("vx.stress.client_threads", 8);
    private static final int DELIVERIES = Integer.getInteger("vx.stress.deliveries", 10000);
    private static final int EVAL_THREADS = Integer.getInteger("vx.stress.eval_threads", 4);
    private static final int ROUNDS = Integer.getInteger("vx.stress.rounds", 1);
    private static final String PREFIX = "stress ";
    private static final long THREAD_EXIT_WAIT_MILLIS = 10000;
    private static final int FAULTS_KEPT = 20;

    /** What a round saw go wrong, kept short. */
    private final Faults faults = new Faults(FAULTS_KEPT);

    @Test
    void everyCallbackArrivesOnceAndInOrderPerClientThreadWhileJavaThreadsEvaluate() throws Exception {
        StandIn.reset();
        assertEquals(0, VAXOAPI.register_msg_callback());
        assertEquals(0, VAXOAPI.register_evt_callback());
        ThreadMXBean threads = ManagementFactory.getThreadMXBean();
        int liveBefore = threads.getThreadCount();
        for (int round = 0; round < ROUNDS; round++) {
            oneRound();
        }
        long deadline = System.nanoTime() + THREAD_EXIT_WAIT_MILLIS * 1000000L;
        while (threads.getThreadCount() != liveBefore && System.nanoTime() - deadline < 0) {
            Thread.sleep(1);
        }
        assertEquals(liveBefore, threads.getThreadCount(), "live threads after the run");
    }

    private void oneRound() throws Exception {
        AtomicIntegerArray nextMessage = new AtomicIntegerArray(CLIENT_THREADS);
        AtomicIntegerArray nextEvent = new AtomicIntegerArray(CLIENT_THREADS);
        VAXOAPI.MessageListener messages = text -> {
            int colon = text.indexOf(':');
            if (!text.startsWith(PREFIX) || colon < 0) {
                faults.add("message " + text);
                return;
            }
            int thread = Integer.parseInt(text.substring(PREFIX.length(), colon));
            int sequence = Integer.parseInt(text.substring(colon + 1));
            arrived("message", nextMessage, thread, sequence);
        };
        VAXOAPI.EventListener events =
                code -> arrived("event", nextEvent, code / StandIn.EVENT_STRIDE, code % StandIn.EVENT_STRIDE);
        VAXOAPI.addMessageListener(messages);
        VAXOAPI.addEventListener(events);
        AtomicBoolean stop = new AtomicBoolean();
        AtomicLong evaluations = new AtomicLong();
        List<Thread> evaluators = new ArrayList<Thread>();
        for (int i = 0; i < EVAL_THREADS; i++) {
            String name = "evaluator " + i;
            Thread evaluator = new Thread(() -> {
                for (long n = 0; !stop.get(); n++) {
                    String command = name + " " + n;
                    String result = VAXOAPI.eval(command);
                    if (!command.equals(result)) {
                        faults.add("eval of " + command + " gave " + result);
                    }
                    evaluations.incrementAndGet();
                }
            }, name);
            evaluators.add(evaluator);
            evaluator.start();
        }
        int delivered;
        try {
            long run = StandIn.start(CLIENT_THREADS, DELIVERIES, StandIn.MESSAGES | StandIn.EVENTS,
                    PREFIX.getBytes(StandardCharsets.US_ASCII), true);
            delivered = StandIn.await(run);
        } finally {
            stop.set(true);
            for (Thread evaluator : evaluators) {
                evaluator.join();
            }
            VAXOAPI.removeMessageListener(messages);
            VAXOAPI.removeEventListener(events);
        }
        assertEquals(2 * CLIENT_THREADS * DELIVERIES, delivered);
        assertEquals("[]", faults.toString());
        for (int t = 0; t < CLIENT_THREADS; t++) {
            assertEquals(DELIVERIES, nextMessage.get(t), "messages from client thread " + t);
            assertEquals(DELIVERIES, nextEvent.get(t), "events from client thread " + t);
        }
        assertTrue(evaluations.get() > 0, "no eval ran alongside the deliveries");
    }

    /** Each client thread's deliveries come one after another, so each must be the next expected. */
    private void arrived(String kind, AtomicIntegerArray next, int thread, int sequence) {
        if (thread < 0 || thread >= CLIENT_THREADS) {
            faults.add(kind + " from unknown client thread " + thread);
            return;
        }
        int expected = next.getAndIncrement(thread);
        if (sequence != expected) {
            faults.add(kind + " " + thread + ":" + sequence + " arrived where " + thread + ":" + expected + " was due");
        }
    }
}

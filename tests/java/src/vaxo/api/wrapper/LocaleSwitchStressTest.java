package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.Test;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

/**
 * A thread switches the process's LC_CTYPE among three locales while Java
 * threads evaluate and run commands and client threads deliver messages:
 * every call and every message keeps to one code set, none fails, and no
 * message is lost. Short and bounded.
 */
class LocaleSwitchStressTest {
    private static final String[] LOCALES = {"C.UTF-8", "en_US.ISO-8859-1", "ja_JP.EUC-JP"};
    /** Held whole by UTF-8 and EUC-JP; ISO-8859-1 lacks the kanji. */
    private static final String TEXT = "caf\u00e9 \u4e2d";
    /** EUC-JP for U+3042 U+3044: other characters in ISO-8859-1, U+FFFDs in UTF-8. */
    private static final byte[] MESSAGE = {(byte) 0xA4, (byte) 0xA2, (byte) 0xA4, (byte) 0xA4, ' '};
    private static final int CLIENT_THREADS = 4;
    private static final int DELIVERIES = 2000;
    private static final int EVAL_THREADS = 3;
    private static final int FAULTS_KEPT = 10;

    private final Faults faults = new Faults(FAULTS_KEPT);

    @Test
    void everyCallAndMessageKeepsToOneCodeSetAndNoneIsLost() throws Exception {
        StandIn.reset();
        StandIn.setRecording(false);
        String before = StandIn.ctypeLocale();
        Set<String> evalResults = new HashSet<String>();
        Set<String> messageTexts = new HashSet<String>();
        Received received = new Received().listen();
        try {
            assertEquals(0, VAXOAPI.register_msg_callback());
            for (String locale : LOCALES) {
                assertTrue(StandIn.setCtypeLocale(locale), locale + " is missing: run scripts/setup.sh");
                evalResults.add(VAXOAPI.eval(TEXT));
                assertTrue(StandIn.deliverMessageNow(MESSAGE));
            }
            for (String message : received.messages()) {
                messageTexts.add(message);
            }
            assertEquals(LOCALES.length, messageTexts.size(), "each locale reads the message its own way");
            stress(evalResults, messageTexts, received);
        } finally {
            received.stop();
            StandIn.setCtypeLocale(before);
            StandIn.reset();
        }
        assertTrue(faults.isEmpty(), "faults: " + faults);
    }

    private void stress(Set<String> evalResults, Set<String> messageTexts, Received received) throws Exception {
        int earlier = received.messages().size();
        AtomicBoolean running = new AtomicBoolean(true);
        Thread switcher = new Thread(() -> {
            for (int i = 0; running.get(); i++) {
                StandIn.setCtypeLocale(LOCALES[i % LOCALES.length]);
            }
        });
        List<Thread> callers = new ArrayList<Thread>();
        for (int t = 0; t < EVAL_THREADS; t++) {
            callers.add(new Thread(() -> {
                while (running.get()) {
                    String result = VAXOAPI.eval(TEXT);
                    if (!evalResults.contains(result)) {
                        faults.add("eval gave " + result + " (error " + VAXOAPI.get_last_error() + ")");
                    }
                    int rc = VAXOAPI.exec(TEXT);
                    if (rc != 0) {
                        faults.add("exec returned " + rc);
                    }
                }
            }));
        }
        switcher.start();
        for (Thread caller : callers) {
            caller.start();
        }
        int delivered;
        try {
            delivered = StandIn.run(CLIENT_THREADS, DELIVERIES, StandIn.MESSAGES, MESSAGE, true);
        } finally {
            running.set(false);
            switcher.join();
            for (Thread caller : callers) {
                caller.join();
            }
        }
        assertEquals(CLIENT_THREADS * DELIVERIES, delivered, "deliveries that found the callback");
        List<String> messages = received.messages();
        assertEquals(CLIENT_THREADS * DELIVERIES, messages.size() - earlier, "messages that reached the listener");
        for (String message : messages.subList(earlier, messages.size())) {
            String text = message.replaceFirst("[0-9]+:[0-9]+$", "");
            if (!messageTexts.contains(text)) {
                faults.add("message " + message);
            }
        }
    }
}

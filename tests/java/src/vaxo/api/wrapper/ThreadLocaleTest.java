package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

/**
 * A thread that made the C locale its own (as threads do for locale-independent
 * numbers) still converts in the process's code set, on the Java side and on
 * the client's. CTest runs this under each locale the setup step makes.
 */
@Tag("code-set")
class ThreadLocaleTest {
    private static final String C_CODESET = "ANSI_X3.4-1968";

    private String processCodeset;
    private String text;
    private String clientBytes;
    private Received received;

    @BeforeEach
    void setUp() {
        StandIn.reset();
        processCodeset = StandIn.codeset();
        if (processCodeset.equals("UTF-8")) {
            text = "\u3042\u00e9";
            clientBytes = "E3 81 82 C3 A9";
        } else if (processCodeset.equals("ISO-8859-1")) {
            text = "caf\u00e9";
            clientBytes = "63 61 66 E9";
        } else if (processCodeset.equals("EUC-JP")) {
            text = "\u3042\u4e2d";
            clientBytes = "A4 A2 C3 E6";
        } else {
            fail("no case for the code set " + processCodeset + "; run under C.UTF-8, en_US.ISO-8859-1 or ja_JP.EUC-JP");
        }
    }

    @AfterEach
    void tearDown() {
        StandIn.restoreThreadLocale();
        StandIn.setRunThreadCLocale(false);
        if (received != null) {
            received.stop();
        }
    }

    @Test
    void commandsAndResultsOfAJavaThreadUnderACLocaleOfItsOwn() {
        assertTrue(StandIn.useCLocaleOnThisThread());
        assertEquals(C_CODESET, StandIn.codeset(), "the thread's own locale is in force");
        VAXOAPI.exec(text);
        assertEquals(clientBytes, Bytes.show(StandIn.textArg(ClientFunction.vx_exec)), "exec");
        StandIn.scriptText(ClientFunction.vx_eval, Bytes.hex(clientBytes));
        assertEquals(text, VAXOAPI.eval("x"), "eval's result");
        StandIn.restoreThreadLocale();
        assertEquals(processCodeset, StandIn.codeset(), "the thread's locale is given back");
    }

    @Test
    void messagesFromClientThreadsUnderACLocaleOfTheirOwn() throws InterruptedException {
        assertEquals(0, VAXOAPI.register_msg_callback());
        received = new Received().listen();
        StandIn.setRunThreadCLocale(true);
        int threads = 2;
        int perThread = 3;
        long run = StandIn.startRun(threads, perThread, StandIn.MESSAGES, Bytes.hex(clientBytes), false);
        assertTrue(run != 0, "the run started");
        assertEquals(threads * perThread, StandIn.finishRun(run));
        assertEquals(threads * perThread, received.messages().size());
        for (String message : received.messages()) {
            assertEquals(text, message);
        }
    }
}

package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

/**
 * Command text goes to the client in the locale's code set and results come
 * back as the same characters. CTest runs this under each locale the setup
 * step makes; the cases are those of the code set in force.
 */
@Tag("code-set")
class CodePageTest {
    /** Java text, and the bytes the client sees for it; a round trip unless oneWay. */
    private static final class Case {
        final String text;
        final String clientBytes;
        final boolean oneWay;

        Case(String text, String clientBytes, boolean oneWay) {
            this.text = text;
            this.clientBytes = clientBytes;
            this.oneWay = oneWay;
        }
    }

    private static List<Case> casesFor(String codeset) {
        List<Case> cases = new ArrayList<Case>();
        cases.add(new Case("plain ASCII", "70 6C 61 69 6E 20 41 53 43 49 49", false));
        if (codeset.equals("UTF-8")) {
            cases.add(new Case("\u00e9", "C3 A9", false));
            cases.add(new Case("\u4e2d", "E4 B8 AD", false));
            cases.add(new Case("\ud83d\ude00", "F0 9F 98 80", false));
        } else if (codeset.equals("ISO-8859-1")) {
            cases.add(new Case("caf\u00e9", "63 61 66 E9", false));
            cases.add(new Case("\u4e2d", "3F", true));  // not in the code set: its default character
        } else if (codeset.equals("EUC-JP")) {
            cases.add(new Case("\u4e2d", "C3 E6", false));
            cases.add(new Case("\u65e5\u672c", "C6 FC CB DC", false));
        } else {
            fail("no cases for the code set " + codeset + "; run under C.UTF-8, en_US.ISO-8859-1 or ja_JP.EUC-JP");
        }
        return cases;
    }

    @BeforeEach
    void reset() {
        StandIn.reset();
    }

    @Test
    void commandsReachTheClientInTheLocalCodeSet() {
        for (Case c : casesFor(StandIn.codeset())) {
            VAXOAPI.exec(c.text);
            assertEquals(c.clientBytes, Bytes.show(StandIn.textArg(ClientFunction.vx_exec)), "exec " + c.text);
            VAXOAPI.eval(c.text);
            assertEquals(c.clientBytes, Bytes.show(StandIn.textArg(ClientFunction.vx_eval)), "eval " + c.text);
            VAXOAPI.format(c.text);
            assertEquals(c.clientBytes, Bytes.show(StandIn.textArg(ClientFunction.vx_format)), "format " + c.text);
        }
    }

    @Test
    void resultsAndTitlesComeBackAsTheSameCharacters() {
        for (Case c : casesFor(StandIn.codeset())) {
            if (c.oneWay) {
                continue;
            }
            byte[] bytes = Bytes.hex(c.clientBytes);
            StandIn.scriptText(ClientFunction.vx_eval, bytes);
            StandIn.scriptText(ClientFunction.vx_format, bytes);
            StandIn.scriptText(ClientFunction.vx_get_title, bytes);
            assertEquals(c.text, VAXOAPI.eval("x"), "eval of " + c.clientBytes);
            assertEquals(c.text, VAXOAPI.format("x"), "format of " + c.clientBytes);
            assertEquals(c.text, VAXOAPI.get_title(1), "title of " + c.clientBytes);
        }
    }

    /**
     * The code set that carried the command also carries the result back: a
     * client that changes the locale during the call changes it for the next
     * call only. The stand-in answers with the command's own bytes.
     */
    @Test
    void aLocaleTheClientSwitchesToCountsFromTheNextCall() {
        String codeset = StandIn.codeset();
        String other = codeset.equals("ISO-8859-1") ? "ja_JP.EUC-JP" : "en_US.ISO-8859-1";
        String before = StandIn.ctypeLocale();
        try {
            for (ClientFunction function : new ClientFunction[] {ClientFunction.vx_eval, ClientFunction.vx_format}) {
                for (Case c : casesFor(codeset)) {
                    if (c.oneWay) {
                        continue;
                    }
                    StandIn.scriptCtypeSwitch(function, other);
                    String result = function == ClientFunction.vx_eval ? VAXOAPI.eval(c.text) : VAXOAPI.format(c.text);
                    assertEquals(c.clientBytes, Bytes.show(StandIn.textArg(function)), function + " " + c.text);
                    assertEquals(c.text, result, function + " of " + c.text + " with a switch to " + other + " inside");
                    assertTrue(StandIn.setCtypeLocale(before));
                }
            }
        } finally {
            StandIn.scriptCtypeSwitch(ClientFunction.vx_eval.ordinal(), null);
            StandIn.scriptCtypeSwitch(ClientFunction.vx_format.ordinal(), null);
            StandIn.setCtypeLocale(before);
        }
    }
}

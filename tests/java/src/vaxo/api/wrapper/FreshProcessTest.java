package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.File;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import vaxo.standin.StandIn;

/** Runs alone in a new JVM: what holds before anything else has been called. */
@Tag("fresh-process")
class FreshProcessTest {
    @Test
    void lastErrorIsZeroBeforeAnyCommandAndOnLoadAnswersJni14() {
        assertEquals(0, VAXOAPI.get_last_error());
        String bridge = new File(System.getProperty("vx.test.libdir"), System.mapLibraryName(VAXOAPI.bridgeLibraryName()))
                .getAbsolutePath();
        assertEquals(0x10004, StandIn.onLoadVersion(bridge));
        assertEquals(0, VAXOAPI.get_last_error());
    }
}

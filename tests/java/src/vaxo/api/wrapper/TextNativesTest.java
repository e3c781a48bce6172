package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.util.function.Function;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import vaxo.standin.ClientFunction;
import vaxo.standin.StandIn;

@Tag("code-set")
class TextNativesTest {
    @BeforeEach
    void reset() {
        StandIn.reset();
    }

    /** eval and format are one routine apart from the client function they reach. */
    static Stream<Arguments> evalAndFormat() {
        return Stream.of(
                Arguments.of("eval", ClientFunction.vx_eval, (Function<String, String>) VAXOAPI::eval),
                Arguments.of("format", ClientFunction.vx_format, (Function<String, String>) VAXOAPI::format));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("evalAndFormat")
    void reachesItsOwnClientFunctionAndReturnsTheResult(String name, ClientFunction function, Function<String, String> call) {
        StandIn.scriptText(function, "42".getBytes());
        assertEquals("42", call.apply("6*7"));
        assertEquals(1, StandIn.calls(function));
        assertEquals(1, StandIn.totalCalls(), name + " reached another client function");
        assertEquals("6*7", new String(StandIn.textArg(function)));
        assertEquals(0, VAXOAPI.get_last_error());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("evalAndFormat")
    void emptyResultIsNullWithNoError(String name, ClientFunction function, Function<String, String> call) {
        StandIn.scriptText(function, new byte[0]);
        assertNull(call.apply("anything"));
        assertEquals(0, VAXOAPI.get_last_error());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("evalAndFormat")
    void failureIsNullWithTheCodeUntilTheNextSuccess(String name, ClientFunction function, Function<String, String> call) {
        StandIn.scriptText(function, "ignored".getBytes());
        StandIn.scriptResult(function, 1234);
        assertNull(call.apply("bad"));
        assertEquals(1234, VAXOAPI.get_last_error());
        StandIn.scriptResult(function, 0);
        assertEquals("ignored", call.apply("good"));
        assertEquals(0, VAXOAPI.get_last_error());
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("evalAndFormat")
    void resultOf2047BytesComesBackWhole(String name, ClientFunction function, Function<String, String> call) {
        byte[] longest = Bytes.repeat('x', 2047);
        StandIn.scriptText(function, longest);
        assertArrayEquals(longest, call.apply("long").getBytes());
    }

    /** The three natives that read the client's result buffer, each as one call. */
    static Stream<Arguments> resultBufferNatives() {
        return Stream.of(
                Arguments.of("eval", ClientFunction.vx_eval, (Supplier<String>) () -> VAXOAPI.eval("x")),
                Arguments.of("format", ClientFunction.vx_format, (Supplier<String>) () -> VAXOAPI.format("x")),
                Arguments.of("get_title", ClientFunction.vx_get_title, (Supplier<String>) () -> VAXOAPI.get_title(1)));
    }

    /** Without the terminator the bridge would read on past the buffer, into the rest of its stack. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("resultBufferNatives")
    void aClientThatLeavesNoTerminatorGetsItsTextCutToTheBuffer(String name, ClientFunction function,
                                                                Supplier<String> call) {
        String longest = new String(Bytes.repeat('x', 2047));
        for (int written : new int[] {2047, 2048}) {
            StandIn.scriptUnterminatedText(function, Bytes.repeat('x', written));
            String result = call.get();
            assertEquals(longest.length(), result.length(), name + " after " + written + " bytes and no terminator");
            assertEquals(longest, result, name + " after " + written + " bytes and no terminator");
        }
    }

    /** A short text without a terminator must not run on into what an earlier result left behind. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("resultBufferNatives")
    void aShortUnterminatedTextAfterALongResultComesBackAlone(String name, ClientFunction function,
                                                              Supplier<String> call) {
        String earlier = "AN-EARLIER-RESULT-" + new String(Bytes.repeat('s', 57));
        for (int round = 0; round < 3; round++) {
            StandIn.scriptText(function, earlier.getBytes());
            assertEquals(earlier, call.get());
            StandIn.scriptUnterminatedText(function, "abc".getBytes());
            assertEquals("abc", call.get(), name + " after 3 bytes and no terminator");
        }
    }

    /** An unwritten buffer must not hand back what an earlier call left in it. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("resultBufferNatives")
    void aClientThatReportsSuccessWithoutWritingGivesAnEmptyResult(String name, ClientFunction function,
                                                                   Supplier<String> call) {
        StandIn.scriptText(function, "an earlier caller's result".getBytes());
        assertEquals("an earlier caller's result", call.get());
        StandIn.scriptUntouchedBuffer(function);
        for (int i = 0; i < 3; i++) {
            assertNull(call.get(), name + " with an unwritten buffer");
            // Stale bytes that happened to be zero would pass the line above.
            assertEquals(0, StandIn.resultFirstByte(function), name + " handed over a buffer that does not start empty");
        }
        assertEquals(0, VAXOAPI.get_last_error());
    }

    @Test
    void execStoresEveryResultIncludingZero() {
        StandIn.scriptResult(ClientFunction.vx_eval, -9);
        VAXOAPI.eval("fails");
        assertEquals(-9, VAXOAPI.get_last_error());
        int[] results = {17, 0, Integer.MIN_VALUE, 0};
        for (int result : results) {
            StandIn.scriptResult(ClientFunction.vx_exec, result);
            assertEquals(result, VAXOAPI.exec("run"));
            assertEquals(result, VAXOAPI.get_last_error());
        }
    }

    @Test
    void otherNativesLeaveAFailureCodeInPlace() {
        StandIn.scriptResult(ClientFunction.vx_eval, 55);
        VAXOAPI.eval("fails");
        StandIn.scriptResult(ClientFunction.vx_get_title, 9);
        StandIn.scriptResult(ClientFunction.vx_init_client, 3);
        StandIn.scriptResult(ClientFunction.vx_init, -4);
        VAXOAPI.get_title(1);
        VAXOAPI.init_client("example.org", 1, 2, 3, 4);
        VAXOAPI.init(1);
        VAXOAPI.setDestHost("example.org");
        VAXOAPI.register_evt_callback();
        assertEquals(55, VAXOAPI.get_last_error());
    }

    @Test
    void execOfEmptyStringPassesAnEmptyStringNotNull() {
        VAXOAPI.exec("");
        assertArrayEquals(new byte[0], StandIn.textArg(ClientFunction.vx_exec));
    }

    @Test
    void getTitleNullWhenClientHasNoneOrEmpty() {
        StandIn.scriptText(ClientFunction.vx_get_title, "Overview".getBytes());
        StandIn.scriptResult(ClientFunction.vx_get_title, 0);
        assertNull(VAXOAPI.get_title(1));
        StandIn.scriptResult(ClientFunction.vx_get_title, 1);
        assertEquals("Overview", VAXOAPI.get_title(1));
        assertEquals(1, StandIn.intArg(ClientFunction.vx_get_title, 0));
        StandIn.scriptText(ClientFunction.vx_get_title, new byte[0]);
        assertNull(VAXOAPI.get_title(2));
    }
}

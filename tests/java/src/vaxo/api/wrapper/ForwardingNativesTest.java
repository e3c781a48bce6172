package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.function.IntUnaryOperator;
import java.util.function.ToIntFunction;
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
class ForwardingNativesTest {
    private static final int[] RESULTS = {0, 1, -7, Integer.MAX_VALUE, Integer.MIN_VALUE};

    @BeforeEach
    void reset() {
        StandIn.reset();
    }

    /** A plain forwarder called with an int, whether or not it takes one. */
    static Stream<Arguments> plainForwarders() {
        return Stream.of(
                plain("init", ClientFunction.vx_init, VAXOAPI::init),
                plain("setDestPort", ClientFunction.vx_setDestPort, VAXOAPI::setDestPort),
                plain("setSrcPort", ClientFunction.vx_setSrcPort, VAXOAPI::setSrcPort),
                plain("setTimeout", ClientFunction.vx_setTimeout, VAXOAPI::setTimeout),
                plain("uninit", ClientFunction.vx_uninit, v -> VAXOAPI.uninit()),
                plain("uninit_client", ClientFunction.vx_uninit_client, v -> VAXOAPI.uninit_client()),
                plain("stop_server", ClientFunction.vx_stop_server, v -> VAXOAPI.stop_server()),
                plain("get_pl", ClientFunction.vx_get_pl, v -> VAXOAPI.get_pl()),
                plain("get_plsize", ClientFunction.vx_get_plsize, v -> VAXOAPI.get_plsize()),
                plain("rehash", ClientFunction.vx_rehash, v -> VAXOAPI.rehash()),
                plain("vx_version_major", ClientFunction.vx_version_major, v -> VAXOAPI.vx_version_major()),
                plain("vx_version_minor", ClientFunction.vx_version_minor, v -> VAXOAPI.vx_version_minor()),
                plain("vx_is_server_started", ClientFunction.vx_is_server_started, v -> VAXOAPI.vx_is_server_started()),
                plain("vx_is_client_initialized", ClientFunction.vx_is_client_initialized,
                        v -> VAXOAPI.vx_is_client_initialized()));
    }

    private static Arguments plain(String name, ClientFunction function, IntUnaryOperator call) {
        return Arguments.of(name, function, call);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("plainForwarders")
    void plainForwarderPassesArgumentAndResultUnchanged(String name, ClientFunction function, IntUnaryOperator call) {
        boolean takesInt = name.startsWith("init") || name.startsWith("set");
        for (int result : RESULTS) {
            StandIn.reset();
            StandIn.scriptResult(function, result);
            int argument = result ^ 0x5A5A5A5A;
            assertEquals(result, call.applyAsInt(argument), name + " result");
            assertEquals(1, StandIn.calls(function), name + " calls");
            assertEquals(1, StandIn.totalCalls(), name + " called another client function");
            if (takesInt) {
                assertEquals(argument, StandIn.intArg(function, 0), name + " argument");
            }
        }
    }

    /** A host native, its client function, and the ints it passes in order. */
    static Stream<Arguments> hostNatives() {
        return Stream.of(
                host("init_client", ClientFunction.vx_init_client, new int[] {11, -22, 33, Integer.MIN_VALUE},
                        h -> VAXOAPI.init_client(h, 11, -22, 33, Integer.MIN_VALUE)),
                host("add_event_listener", ClientFunction.vx_add_event_listener, new int[] {4, 3, 2, Integer.MAX_VALUE},
                        h -> VAXOAPI.add_event_listener(h, 4, 3, 2, Integer.MAX_VALUE)),
                host("init_server", ClientFunction.vx_init_server, new int[] {8080},
                        h -> VAXOAPI.init_server(h, 8080)),
                host("remove_event_listener", ClientFunction.vx_remove_event_listener, new int[] {-5},
                        h -> VAXOAPI.remove_event_listener(h, -5)),
                host("pingServer", ClientFunction.vx_pingServer, new int[] {7, 250},
                        h -> VAXOAPI.pingServer(h, 7, 250) ? 1 : 0),
                host("setDestHost", ClientFunction.vx_setDestHost, new int[0], h -> {
                    VAXOAPI.setDestHost(h);
                    return 0;
                }),
                host("setSrcHost", ClientFunction.vx_setSrcHost, new int[0], h -> {
                    VAXOAPI.setSrcHost(h);
                    return 0;
                }));
    }

    private static Arguments host(String name, ClientFunction function, int[] ints, ToIntFunction<String> call) {
        return Arguments.of(name, function, ints, call);
    }

    /** Under each code set CTest runs this class in: a host is never converted to it. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("hostNatives")
    void hostReachesClientAsModifiedUtf8WithIntsInOrder(
            String name, ClientFunction function, int[] ints, ToIntFunction<String> call) {
        // é, U+0000 and U+1F600: two bytes, C0 80, and two three-byte surrogates.
        String host = "h\u00e9\u0000\ud83d\ude00";
        call.applyAsInt(host);
        assertEquals(1, StandIn.calls(function), name + " calls");
        assertEquals("68 C3 A9 C0 80 ED A0 BD ED B8 80", Bytes.show(StandIn.textArg(function)), name + " host bytes");
        for (int i = 0; i < ints.length; i++) {
            assertEquals(ints[i], StandIn.intArg(function, i), name + " int " + i);
        }
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("hostNatives")
    void hostNativeReturnsClientResult(String name, ClientFunction function, int[] ints, ToIntFunction<String> call) {
        for (int result : RESULTS) {
            StandIn.scriptResult(function, result);
            int got = call.applyAsInt("example.org");
            if (function == ClientFunction.vx_pingServer) {
                assertEquals((result & 0xFF) != 0 ? 1 : 0, got, name);
            } else if (function == ClientFunction.vx_setDestHost || function == ClientFunction.vx_setSrcHost) {
                assertEquals(0, got, name);
            } else {
                assertEquals(result, got, name);
            }
        }
        assertEquals(RESULTS.length, StandIn.calls(function), name + " calls");
    }

    @Test
    void pingServerAnswersTheLowByteOnly() {
        int[][] cases = {{0x100, 0}, {0x101, 1}, {0xFF00, 0}, {0x80, 1}, {-256, 0}, {-1, 1}, {0x7FFFFF01, 1}, {0, 0}};
        for (int[] c : cases) {
            StandIn.scriptResult(ClientFunction.vx_pingServer, c[0]);
            assertEquals(c[1] == 1, VAXOAPI.pingServer("example.org", 1, 2), String.format("client result 0x%X", c[0]));
        }
    }

    @Test
    void noCallOrderIsImposed() {
        StandIn.scriptResult(ClientFunction.vx_uninit, 42);
        assertEquals(42, VAXOAPI.uninit());
        assertEquals(0, VAXOAPI.stop_server());
        assertEquals(0, VAXOAPI.uninit_client());
        assertEquals(1, StandIn.calls(ClientFunction.vx_uninit));
        assertEquals(1, StandIn.calls(ClientFunction.vx_stop_server));
    }
}

package vaxo.bench;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.Properties;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class OptionsTest {
    private static Properties of(String name, String value) {
        Properties p = new Properties();
        p.setProperty(name, value);
        return p;
    }

    @Test
    void aChoiceOfGroupsIsKept() {
        assertEquals(Arrays.asList("eval", "heap"), Options.from(of("vx.bench.groups", "eval, heap")).groups);
        assertEquals(Options.GROUPS, Options.from(new Properties()).groups);
    }

    // Each used to measure nothing (or throw far from its cause) and let the report pass.
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "vx.bench.groups | evl | no group \"evl\"; the groups are forwarding, eval, callbacks, heap",
        "vx.bench.groups | eval, | no group \"\"",
        "vx.bench.scale | 0 | vx.bench.scale: \"0\" is not a positive number",
        "vx.bench.scale | 0,5 | vx.bench.scale: \"0,5\" is not a positive number",
        "vx.bench.rounds | 0 | vx.bench.rounds: \"0\" is not a positive whole number",
        "vx.bench.rounds | -3 | vx.bench.rounds: \"-3\" is not a positive whole number",
        "vx.bench.heap.evals | 0 | vx.bench.heap.evals: \"0\" is not a positive whole number",
        "vx.bench.process | 0 | vx.bench.process: \"0\" is not a positive whole number",
        "vx.bench.process | two | vx.bench.process: \"two\" is not a positive whole number",
    })
    void aBadSettingIsRefusedWithWhatItTakes(String name, String value, String message) {
        IllegalArgumentException e = assertThrows(IllegalArgumentException.class, () -> Options.from(of(name, value)));
        assertTrue(e.getMessage().contains(message), e.getMessage());
    }
}

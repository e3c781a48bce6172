package vaxo.bench.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeSet;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The native benchmarks' records, read the way the report reads the Java harness's. */
class NativeRecordsTest {
    private static final int REPETITIONS = 3;

    @Test
    void eachRepetitionIsARecordOfItsCasesFields(@TempDir Path dir) throws IOException, InterruptedException {
        Path out = dir.resolve("native.tsv");
        Process run = new ProcessBuilder(System.getProperty("vx.bench.native"),
                "--benchmark_filter=^codecs/(memcpy/ASCII/memcpy|utf8_to_local/ASCII@ISO-8859-1/ours)/64$",
                "--benchmark_repetitions=" + REPETITIONS, "--benchmark_min_time=0.001",
                "--benchmark_out=" + out).redirectErrorStream(true).redirectOutput(dir.resolve("console.txt").toFile())
                .start();
        assertEquals(0, run.waitFor());
        List<RawRecord> records = new ArrayList<>();
        List<String> notes = new ArrayList<>();
        RawFile.read(out, records::add, notes::add);
        assertEquals(new ArrayList<String>(), notes);
        assertEquals(2 * REPETITIONS, records.size());
        CaseKey memcpy = new CaseKey("codecs", "memcpy", "ASCII", CaseKey.NONE, 64, CaseKey.NO_COUNT, CaseKey.NO_COUNT,
                CaseKey.NO_COUNT);
        CaseKey layer = new CaseKey("codecs", "utf8_to_local", "ASCII", "ISO-8859-1", 64, CaseKey.NO_COUNT,
                CaseKey.NO_COUNT, CaseKey.NO_COUNT);
        // Its shape only: how fast the machine was belongs to the benchmark.
        Map<CaseKey, String> subjects = Map.of(memcpy, "memcpy", layer, "ours");
        for (Map.Entry<CaseKey, String> c : subjects.entrySet()) {
            CaseKey key = c.getKey();
            TreeSet<Integer> rounds = new TreeSet<>();
            for (RawRecord r : records) {
                if (r.key.equals(key)) {
                    assertEquals(Table.NATIVE_RUNTIME, r.runtime);
                    assertEquals(1, r.process);
                    assertEquals(c.getValue(), r.subject);
                    assertEquals("time", r.metric);
                    assertEquals("ns", r.unit);
                    assertTrue(Double.isFinite(r.value) && r.value > 0, r.line());
                    rounds.add(r.round);
                }
            }
            assertEquals("[0, 1, 2]", rounds.toString(), key.toString());
        }
    }
}

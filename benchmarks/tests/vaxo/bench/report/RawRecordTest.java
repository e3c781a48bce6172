package vaxo.bench.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class RawRecordTest {
    private static final List<RawRecord> RECORDS = Arrays.asList(
            new RawRecord("JDK 17 x86-64", 2, CaseKey.eval("kanji", "EUC-JP", 255, 255), "bridge", "time", "ns", 14,
                    1234.5678),
            new RawRecord("JDK 17 i386", 3, CaseKey.callbacks("events", 4), "floor", "per second", "1/s", 0, 2.5e7),
            new RawRecord("JDK 17 x86-64", 1, CaseKey.heap("UTF-8", 10_000_000), "bridge", "RSS growth", "MiB", 0,
                    -0.0390625),
            new RawRecord("native x86-64", 1, new CaseKey("codecs", "utf8_to_local", "ASCII", "ISO-8859-1", 1 << 20,
                    CaseKey.NO_COUNT, CaseKey.NO_COUNT, CaseKey.NO_COUNT), "ours", "time", "ns", 8, 0.000123456));

    // A harness that wrote in the user's locale gave "1234,57" or other
    // digits, which the report, reading in one form only, could not read.
    @ParameterizedTest
    @ValueSource(strings = {"de-DE", "fr-FR", "ar-EG", "hi-IN-u-nu-deva", "th-TH-u-nu-thai"})
    void recordsWrittenUnderAnyLocaleReadBack(String languageTag, @TempDir Path dir) throws IOException {
        Locale saved = Locale.getDefault();
        Path file = dir.resolve("raw.tsv");
        try {
            Locale.setDefault(Locale.forLanguageTag(languageTag));
            List<String> lines = new ArrayList<>();
            lines.add(RawFile.HEADER);
            for (RawRecord r : RECORDS) {
                lines.add(r.line());
            }
            Files.write(file, lines, StandardCharsets.UTF_8);
        } finally {
            Locale.setDefault(saved);
        }
        List<RawRecord> read = new ArrayList<>();
        RawFile.read(file, read::add, note -> { });
        assertEquals(RECORDS.size(), read.size());
        for (int i = 0; i < RECORDS.size(); i++) {
            RawRecord expected = RECORDS.get(i);
            RawRecord actual = read.get(i);
            assertEquals(expected.runtime, actual.runtime);
            assertEquals(expected.process, actual.process);
            assertEquals(expected.key, actual.key);
            assertEquals(expected.subject, actual.subject);
            assertEquals(expected.metric, actual.metric);
            assertEquals(expected.unit, actual.unit);
            assertEquals(expected.round, actual.round);
            assertEquals(expected.value, actual.value, Math.abs(expected.value) * 1e-5);
        }
    }

    @Test
    void aFileWithoutTheHeaderOrWithAStrayLineIsRefusedByName(@TempDir Path dir) throws IOException {
        Path headless = dir.resolve("headless.tsv");
        Files.write(headless, Arrays.asList(RECORDS.get(0).line()), StandardCharsets.UTF_8);
        IOException noHeader = assertThrows(IOException.class, () -> RawFile.read(headless, r -> { }, n -> { }));
        assertTrue(noHeader.getMessage().contains("headless.tsv"), noHeader.getMessage());

        Path stray = dir.resolve("stray.tsv");
        Files.write(stray, Arrays.asList(RawFile.HEADER, RECORDS.get(0).line(), "eval\t16 B -> 16 B\tbridge\t12.5"),
                StandardCharsets.UTF_8);
        IOException shortLine = assertThrows(IOException.class, () -> RawFile.read(stray, r -> { }, n -> { }));
        assertTrue(shortLine.getMessage().contains("16 B -> 16 B"), shortLine.getMessage());
    }

    @Test
    void notesAreKeptApartFromRecords(@TempDir Path dir) throws IOException {
        Path file = dir.resolve("raw.tsv");
        Files.write(file, Arrays.asList(RawFile.HEADER, "#note\tJDK 17 i386\tFFM not measured: JDK 17",
                RECORDS.get(1).line()), StandardCharsets.UTF_8);
        List<String> notes = new ArrayList<>();
        List<RawRecord> records = new ArrayList<>();
        RawFile.read(file, records::add, notes::add);
        assertEquals(Arrays.asList("JDK 17 i386: FFM not measured: JDK 17"), notes);
        assertEquals(1, records.size());
    }
}

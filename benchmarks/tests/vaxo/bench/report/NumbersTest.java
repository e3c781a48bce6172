package vaxo.bench.report;

import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.Locale;
import java.util.function.Supplier;
import java.util.stream.Stream;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class NumbersTest {
    private static final class Row {
        final String formatter;
        final Supplier<String> written;
        final String expected;

        Row(String formatter, Supplier<String> written, String expected) {
            this.formatter = formatter;
            this.written = written;
            this.expected = expected;
        }
    }

    // Every formatter, with the digits, separators and signs a locale would change.
    private static final Row[] ROWS = {
        new Row("format", () -> Numbers.format(1234.5678), "1235"),
        new Row("format", () -> Numbers.format(12.345), "12.3"),
        new Row("format", () -> Numbers.format(-1.2345), "-1.23"),
        new Row("precise", () -> Numbers.precise(1.35049), "1.350"),
        new Row("raw", () -> Numbers.raw(-0.0390625), "-0.0390625"),
        new Row("raw", () -> Numbers.raw(2.5e7), "2.50000e+07"),
        new Row("signed", () -> Numbers.signed(-6.5), "-6.50"),
        new Row("signed", () -> Numbers.signed(0.25), "+0.25"),
        new Row("time", () -> Numbers.time(1234.5), "1.23 µs"),
        new Row("count", () -> Numbers.count(10_000_000), "10,000,000"),
        new Row("size", () -> Numbers.size(2048), "2 KiB"),
    };

    // The same five locales a raw record is written under in RawRecordTest: a
    // table written in the user's form ("1,23", "١٫٢٣") reads wrong to everyone else.
    @ParameterizedTest
    @ValueSource(strings = {"de-DE", "fr-FR", "ar-EG", "hi-IN-u-nu-deva", "th-TH-u-nu-thai"})
    void everyFormatterWritesOneFormWhateverTheLocale(String languageTag) {
        Locale saved = Locale.getDefault();
        try {
            Locale.setDefault(Locale.forLanguageTag(languageTag));
            assertAll(Stream.of(ROWS).map(row -> (Executable) () ->
                    assertEquals(row.expected, row.written.get(), row.formatter)));
        } finally {
            Locale.setDefault(saved);
        }
    }
}

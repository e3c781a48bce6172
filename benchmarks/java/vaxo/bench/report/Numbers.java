package vaxo.bench.report;

import java.util.Locale;

/**
 * How every figure is written: the raw files and the table alike in the root
 * locale, so that a run under any locale writes what the report reads.
 */
public final class Numbers {
    private Numbers() {
    }

    /** A figure for the table: three significant digits or so, whatever its size. */
    public static String format(double value) {
        double magnitude = Math.abs(value);
        return String.format(Locale.ROOT, magnitude >= 100 ? "%.0f" : magnitude >= 10 ? "%.1f" : "%.2f", value);
    }

    /** A figure with the digits a rounded one hides. */
    static String precise(double value) {
        return String.format(Locale.ROOT, "%.4g", value);
    }

    /** A value in a raw record: enough digits to lose nothing a figure shows. */
    static String raw(double value) {
        return String.format(Locale.ROOT, "%.6g", value);
    }

    static double parse(String text) {
        return Double.parseDouble(text);
    }

    /** Nanoseconds in ns, µs or ms, whichever keeps the figure short. */
    static String time(double nanos) {
        double scale = timeScale(nanos);
        return format(nanos / scale) + " " + timeUnit(scale);
    }

    /** A change, with its sign. */
    static String signed(double value) {
        return String.format(Locale.ROOT, "%+.2f", value);
    }

    /** The scale that writes nanoseconds as ns, µs or ms, whichever keeps the figure short. */
    static double timeScale(double nanos) {
        double magnitude = Math.abs(nanos);
        return magnitude >= 1e6 ? 1e6 : magnitude >= 1e3 ? 1e3 : 1;
    }

    static String timeUnit(double scale) {
        return scale == 1e6 ? "ms" : scale == 1e3 ? "µs" : "ns";
    }

    static String count(long value) {
        return String.format(Locale.ROOT, "%,d", value);
    }

    static String size(long bytes) {
        return bytes >= 1 << 20 && bytes % (1 << 20) == 0 ? (bytes >> 20) + " MiB"
                : bytes >= 1 << 10 && bytes % (1 << 10) == 0 ? (bytes >> 10) + " KiB" : bytes + " B";
    }
}

package vaxo.bench.report;

import java.util.Arrays;
import java.util.function.DoubleFunction;
import java.util.function.DoubleUnaryOperator;

/** A figure as the median of several, with their min and max and what they were taken across. */
public final class Spread {
    /** Across the JVMs of one configuration: the spread a verdict is read against. */
    static final String JVMS = "JVMs";
    static final String ROUNDS = "rounds";
    /** Across the native benchmarks' repetitions, each pass running every benchmark once. */
    static final String REPETITIONS = "repetitions";

    final double median;
    final double min;
    final double max;
    final int count;
    final String across;

    private Spread(double median, double min, double max, int count, String across) {
        this.median = median;
        this.min = min;
        this.max = max;
        this.count = count;
        this.across = across;
    }

    static Spread of(double[] values, String across) {
        if (values.length == 0) {
            return new Spread(Double.NaN, Double.NaN, Double.NaN, 0, across);
        }
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return new Spread(median(values), sorted[0], sorted[sorted.length - 1], values.length, across);
    }

    /** One figure, with no spread to show. */
    static Spread exact(double value) {
        return new Spread(value, value, value, 1, ROUNDS);
    }

    public static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        int middle = sorted.length / 2;
        return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    /** The spread through a function that keeps the order of figures. */
    Spread map(DoubleUnaryOperator increasing) {
        return new Spread(increasing.applyAsDouble(median), increasing.applyAsDouble(min),
                increasing.applyAsDouble(max), count, across);
    }

    /** The same figures, taken across something else. */
    Spread across(String what) {
        return new Spread(median, min, max, count, what);
    }

    /**
     * Whether the spread measures the noise a verdict must clear: that of
     * JVMs, or of the passes of the native run. A single JVM's rounds do not.
     */
    boolean showsNoise() {
        return count > 1 && (across.equals(JVMS) || across.equals(REPETITIONS));
    }

    /** "median unit (min–max)", the brackets only where they differ from the median. */
    String text(DoubleFunction<String> format, String unit) {
        String median = format.apply(this.median) + (unit.isEmpty() ? "" : " " + unit);
        return min != this.median || max != this.median
                ? median + " (" + format.apply(min) + "–" + format.apply(max) + ")" : median;
    }
}

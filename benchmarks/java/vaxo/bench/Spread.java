package vaxo.bench;

import java.util.Arrays;
import java.util.function.DoubleFunction;

/** A figure as the median of several, with their min and max and what they were taken across. */
final class Spread {
    /** Across the JVMs of one configuration: the spread a verdict is read against. */
    static final String JVMS = "JVMs";
    static final String ROUNDS = "rounds";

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

    static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        int middle = sorted.length / 2;
        return sorted.length % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    Spread scaled(double factor) {
        return new Spread(median * factor, min * factor, max * factor, count, across);
    }

    boolean acrossJvms() {
        return across.equals(JVMS) && count > 1;
    }

    /** "median unit (min–max)", the brackets only where they differ from the median. */
    String text(DoubleFunction<String> format, String unit) {
        String median = format.apply(this.median) + (unit.isEmpty() ? "" : " " + unit);
        return min != this.median || max != this.median
                ? median + " (" + format.apply(min) + "–" + format.apply(max) + ")" : median;
    }
}

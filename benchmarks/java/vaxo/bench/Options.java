package vaxo.bench;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Properties;

/**
 * The harness's settings, from system properties. A setting that does not
 * read throws IllegalArgumentException naming it and what it takes, so that
 * a typing error stops the run instead of measuring nothing.
 */
final class Options {
    static final List<String> GROUPS = Arrays.asList("forwarding", "eval", "callbacks", "heap");

    /** Multiplies every warm-up and batch time; below 1 for a quick look. */
    final double scale;
    final int rounds;
    final int heapEvals;
    /** Which of the JVMs run for one configuration this one is, from 1. */
    final int process;
    final List<String> groups;

    private Options(double scale, int rounds, int heapEvals, int process, List<String> groups) {
        this.scale = scale;
        this.rounds = rounds;
        this.heapEvals = heapEvals;
        this.process = process;
        this.groups = groups;
    }

    static Options from(Properties properties) {
        double scale = positiveNumber(properties, "vx.bench.scale", "1");
        int rounds = positiveCount(properties, "vx.bench.rounds", "15");
        int heapEvals = positiveCount(properties, "vx.bench.heap.evals", "10000000");
        int process = positiveCount(properties, "vx.bench.process", "1");
        List<String> groups = new ArrayList<>();
        for (String group : properties.getProperty("vx.bench.groups", String.join(",", GROUPS)).split(",", -1)) {
            String name = group.trim();
            if (!GROUPS.contains(name)) {
                throw new IllegalArgumentException("vx.bench.groups: no group \"" + name + "\"; the groups are "
                        + String.join(", ", GROUPS));
            }
            groups.add(name);
        }
        return new Options(scale, rounds, heapEvals, process, groups);
    }

    private static double positiveNumber(Properties properties, String name, String fallback) {
        String text = properties.getProperty(name, fallback);
        try {
            double value = Double.parseDouble(text);
            if (value > 0 && !Double.isInfinite(value)) {
                return value;
            }
        } catch (NumberFormatException e) {
            // reported below with the others
        }
        throw new IllegalArgumentException(name + ": \"" + text + "\" is not a positive number");
    }

    private static int positiveCount(Properties properties, String name, String fallback) {
        String text = properties.getProperty(name, fallback);
        try {
            int value = Integer.parseInt(text.trim());
            if (value > 0) {
                return value;
            }
        } catch (NumberFormatException e) {
            // reported below with the others
        }
        throw new IllegalArgumentException(name + ": \"" + text + "\" is not a positive whole number");
    }
}

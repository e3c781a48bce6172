package vaxo.bench;

import java.io.PrintWriter;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import vaxo.bench.report.CaseKey;
import vaxo.bench.report.Numbers;
import vaxo.bench.report.RawRecord;
import vaxo.bench.report.Spread;

/**
 * Measures subjects that do the same job side by side: a warm-up of its own
 * for each comparison, then rounds in which every subject runs one batch, in
 * an order that rotates from round to round so that none always goes first.
 */
final class Harness {
    /** Every loop's result ends up here, so the JIT cannot drop the work that made it. */
    static volatile long sink;

    /** Runs its operation n times and returns each metric's cost per operation. */
    interface Trial {
        double[] run(int n);
    }

    /** A metric as the raw figures name it, e.g. "time" in "ns". */
    static final class Metric {
        final String name;
        final String unit;

        Metric(String name, String unit) {
            this.name = name;
            this.unit = unit;
        }
    }

    static final Metric[] TIME = {new Metric("time", "ns")};

    /** Durations of one comparison. */
    static final class Settings {
        final long warmupNanos;
        final long batchNanos;
        final int rounds;

        Settings(double warmupSeconds, double batchSeconds, int rounds) {
            this.warmupNanos = (long) (warmupSeconds * 1e9);
            this.batchNanos = (long) (batchSeconds * 1e9);
            this.rounds = rounds;
        }
    }

    private static final int MAX_BATCH = 1 << 30;
    // A batch that runs this many times longer than wanted is halved.
    private static final int OVERSHOOT = 4;

    private final String runtime;
    private final int process;
    private final PrintWriter raw;
    private final CaseKey key;
    private final Metric[] metrics;
    private final List<String> names = new ArrayList<>();
    private final List<Trial> trials = new ArrayList<>();

    Harness(String runtime, int process, PrintWriter raw, CaseKey key, Metric[] metrics) {
        this.runtime = runtime;
        this.process = process;
        this.raw = raw;
        this.key = key;
        this.metrics = metrics;
    }

    /** A subject whose cost is the wall time of its loop, per call. */
    Harness add(String name, Loop loop) {
        return addTrial(name, n -> {
            long start = System.nanoTime();
            sink += loop.run(n);
            return new double[] {(System.nanoTime() - start) / (double) n};
        });
    }

    Harness addTrial(String name, Trial trial) {
        names.add(name);
        trials.add(trial);
        return this;
    }

    /** Warms up, sizes each subject's batch, runs the rounds and writes every sample. */
    void run(Settings settings) {
        int count = trials.size();
        int[] batch = new int[count];
        Arrays.fill(batch, 1);
        long warmupEnd = System.nanoTime() + settings.warmupNanos;
        do {
            for (int i = 0; i < count; i++) {
                long start = System.nanoTime();
                trials.get(i).run(batch[i]);
                long elapsed = System.nanoTime() - start;
                if (elapsed < settings.batchNanos && batch[i] < MAX_BATCH) {
                    batch[i] *= 2;
                } else if (elapsed > OVERSHOOT * settings.batchNanos && batch[i] > 1) {
                    batch[i] /= 2;
                }
            }
        } while (System.nanoTime() < warmupEnd);

        double[][][] samples = new double[count][metrics.length][settings.rounds];
        for (int round = 0; round < settings.rounds; round++) {
            for (int k = 0; k < count; k++) {
                int i = (round + k) % count;
                double[] costs = trials.get(i).run(batch[i]);
                for (int m = 0; m < metrics.length; m++) {
                    samples[i][m][round] = costs[m];
                    raw.println(new RawRecord(runtime, process, key, names.get(i), metrics[m].name, metrics[m].unit,
                            round, costs[m]).line());
                }
            }
        }
        raw.flush();

        StringBuilder line = new StringBuilder(String.format("%-10s %-28s", key.group, key.label()));
        for (int i = 0; i < count; i++) {
            line.append("  ").append(names.get(i)).append(' ').append(Numbers.format(Spread.median(samples[i][0])))
                    .append(' ').append(metrics[0].unit);
        }
        System.err.println(line);
    }
}

package vaxo.bench.report;

import java.util.ArrayList;
import java.util.Collection;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/** Every sample of one subject's metric in one case and runtime, by process and round. */
final class Series {
    final String runtime;
    final CaseKey key;
    final String subject;
    final String metric;
    final String unit;
    private final TreeMap<Integer, TreeMap<Integer, Double>> byProcess = new TreeMap<>();

    Series(String runtime, CaseKey key, String subject, String metric, String unit) {
        this.runtime = runtime;
        this.key = key;
        this.subject = subject;
        this.metric = metric;
        this.unit = unit;
    }

    void add(int process, int round, double value) {
        byProcess.computeIfAbsent(process, p -> new TreeMap<>()).put(round, value);
    }

    /**
     * The figure: across processes, the median of each one's median over
     * its rounds; from a single process, the median of its rounds.
     */
    Spread summary() {
        return acrossProcesses((process, rounds) -> Spread.of(values(rounds.values()), Spread.ROUNDS));
    }

    /**
     * this / other: within each process the median of the ratios of the
     * rounds both ran, then as {@link #summary}. Pairing by round cancels
     * whatever load the machine carried while that round ran.
     */
    Spread ratioTo(Series other) {
        return acrossProcesses((process, rounds) -> {
            Map<Integer, Double> others = other.byProcess.getOrDefault(process, new TreeMap<>());
            List<Double> ratios = new ArrayList<>();
            for (Map.Entry<Integer, Double> e : rounds.entrySet()) {
                Double o = others.get(e.getKey());
                if (o != null) {
                    ratios.add(e.getValue() / o);
                }
            }
            return Spread.of(values(ratios), Spread.ROUNDS);
        });
    }

    private interface PerProcess {
        Spread of(int process, TreeMap<Integer, Double> rounds);
    }

    private Spread acrossProcesses(PerProcess perProcess) {
        if (byProcess.size() == 1) {
            return perProcess.of(byProcess.firstKey(), byProcess.firstEntry().getValue());
        }
        List<Double> medians = new ArrayList<>();
        for (Map.Entry<Integer, TreeMap<Integer, Double>> e : byProcess.entrySet()) {
            double median = perProcess.of(e.getKey(), e.getValue()).median;
            if (!Double.isNaN(median)) {
                medians.add(median);
            }
        }
        return Spread.of(values(medians), Spread.JVMS);
    }

    private static double[] values(Collection<Double> values) {
        return values.stream().mapToDouble(Double::doubleValue).toArray();
    }
}

package vaxo.bench.report;

import java.io.IOException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Collection;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;

/** Every series of one benchmark run, read from its raw files, and the notes they carry. */
final class Measurements {
    private final Map<List<Object>, Series> series = new LinkedHashMap<>();
    private final Set<String> notes = new LinkedHashSet<>();

    /** Returns how many records the file held. */
    int read(Path file) throws IOException {
        int[] records = {0};
        RawFile.read(file, r -> {
            add(r);
            records[0]++;
        }, notes::add);
        return records[0];
    }

    void add(RawRecord r) {
        series.computeIfAbsent(id(r.runtime, r.key, r.subject, r.metric),
                id -> new Series(r.runtime, r.key, r.subject, r.metric, r.unit)).add(r.process, r.round, r.value);
    }

    void note(String text) {
        notes.add(text);
    }

    Collection<Series> all() {
        return series.values();
    }

    Collection<String> notes() {
        return notes;
    }

    /** Null when that subject was not measured there. */
    Series find(String runtime, CaseKey key, String subject, String metric) {
        return series.get(id(runtime, key, subject, metric));
    }

    /** The cases of a group, in the table's order. */
    Set<CaseKey> cases(String group) {
        Set<CaseKey> cases = new TreeSet<>(CaseKey.ORDER);
        for (Series s : series.values()) {
            if (s.key.group.equals(group)) {
                cases.add(s.key);
            }
        }
        return cases;
    }

    /** The runtimes that measured a case, in the order they were read. */
    Set<String> runtimes(CaseKey key) {
        Set<String> runtimes = new LinkedHashSet<>();
        for (Series s : series.values()) {
            if (s.key.equals(key)) {
                runtimes.add(s.runtime);
            }
        }
        return runtimes;
    }

    private static List<Object> id(String runtime, CaseKey key, String subject, String metric) {
        return Arrays.asList(runtime, key, subject, metric);
    }
}

package vaxo.bench;

import java.io.IOException;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;

/**
 * Puts one benchmark run into one Markdown table: each figure the median of
 * its rounds with their min and max, each ratio against its target. Writes
 * the table to results.md, every sample to raw.tsv, and has Plot draw
 * plot.png.
 *
 * <p>Usage: Report OUT_DIR NATIVE_CSV JAVA_RAW... (the native CSV of Google
 * Benchmark, "-" when there is none).
 */
public final class Report {
    private static final String NATIVE_RUNTIME = "native x86-64";
    private static final int[] CODEC_SIZES = {64, 2048, 1 << 20};
    // The order codec rows appear in; the native run itself is shuffled.
    static final List<String> CONVERTERS = Arrays.asList("utf8_to_utf16", "utf16_to_utf8", "utf8_to_local",
            "local_to_utf8", "local_code_page_to_utf16", "utf16_to_local_code_page");
    private static final List<String> TEXTS = Arrays.asList("ASCII", "Latin-1", "CJK", "ASCII in UTF-8",
            "ASCII in ISO-8859-1", "Latin-1 in ISO-8859-1", "CJK in EUC-JP");
    private static final String[] AGGREGATE_SUFFIXES = {"_mean", "_median", "_stddev", "_cv"};
    private static final double FORWARD_FLOOR_TARGET = 1.10;
    private static final double FORWARD_JNA_TARGET = 10;
    private static final double FORWARD_FFM_TARGET = 1.10;
    // eval / floor, by case: the fixed costs weigh most on the shortest text.
    private static final double EVAL_SHORT_TARGET = 1.35;
    private static final double EVAL_MEDIUM_TARGET = 1.20;
    private static final double EVAL_LONG_TARGET = 1.12;
    private static final double EVAL_NON_ASCII_UTF8_TARGET = 1.40;
    private static final double EVAL_LATIN1_TARGET = 1.60;
    private static final double EVAL_JNA_TARGET = 1.0;
    private static final double CALLBACK_FLOOR_TARGET = 1.10;
    private static final double HEAP_GROWTH_TARGET_MIB = 5;
    private static final double CODEC_ICONV_TARGET = 4;
    private static final double CODEC_MEMCPY_TARGET = 4;
    private static final double CODEC_STEP_TARGET = 2;

    /** Every sample of one subject's metric in one case, by round. */
    static final class Series {
        final String runtime;
        final String group;
        final String caseName;
        final String subject;
        final String metric;
        final String unit;
        final TreeMap<Integer, Double> byRound = new TreeMap<>();
        String label = "";

        Series(String runtime, String group, String caseName, String subject, String metric, String unit) {
            this.runtime = runtime;
            this.group = group;
            this.caseName = caseName;
            this.subject = subject;
            this.metric = metric;
            this.unit = unit;
        }

        double[] values() {
            return byRound.values().stream().mapToDouble(Double::doubleValue).toArray();
        }

        double median() {
            return Harness.median(values());
        }

        double min() {
            return Arrays.stream(values()).min().orElse(Double.NaN);
        }

        double max() {
            return Arrays.stream(values()).max().orElse(Double.NaN);
        }
    }

    final Map<String, Series> series = new LinkedHashMap<>();
    private final List<String> notes = new ArrayList<>();
    private final List<String[]> rows = new ArrayList<>();
    private int targetsMet;
    private int targetsMissed;

    public static void main(String[] args) throws IOException {
        if (args.length < 2) {
            System.err.println("usage: Report OUT_DIR NATIVE_CSV JAVA_RAW...");
            System.exit(2);
        }
        Report report = new Report();
        if (!args[1].equals("-")) {
            report.readNative(Paths.get(args[1]));
        }
        for (int i = 2; i < args.length; i++) {
            report.readJava(Paths.get(args[i]));
        }
        Path out = Paths.get(args[0]);
        report.writeRaw(out.resolve("raw.tsv"));
        String table = report.table();
        Files.write(out.resolve("results.md"), table.getBytes(StandardCharsets.UTF_8));
        PrintStream stdout = new PrintStream(System.out, true, "UTF-8");
        stdout.print(table);
        Plot.draw(report.series.values(), out, stdout);
    }

    private static String key(String runtime, String group, String caseName, String subject, String metric) {
        return runtime + "\u0000" + group + "\u0000" + caseName + "\u0000" + subject + "\u0000" + metric;
    }

    private Series series(String runtime, String group, String caseName, String subject, String metric, String unit) {
        return series.computeIfAbsent(key(runtime, group, caseName, subject, metric),
                k -> new Series(runtime, group, caseName, subject, metric, unit));
    }

    private Series find(String runtime, String group, String caseName, String subject, String metric) {
        return series.get(key(runtime, group, caseName, subject, metric));
    }

    private void readJava(Path file) throws IOException {
        for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
            String[] f = line.split("\t");
            if (f[0].equals("#note")) {
                notes.add(f[1] + ": " + f[2]);
            } else if (f.length == 8) {
                series(f[0], f[1], f[2], f[3], f[4], f[5]).byRound.put(Integer.parseInt(f[6]), Double.parseDouble(f[7]));
            }
        }
    }

    // Google Benchmark's CSV: a preamble, a header, then one row per repetition and per aggregate.
    private void readNative(Path file) throws IOException {
        List<String> header = null;
        Map<String, Integer> repetitions = new LinkedHashMap<>();
        for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
            if (header == null) {
                if (line.startsWith("name,")) {
                    header = Arrays.asList(line.split(","));
                }
                continue;
            }
            List<String> f = csvFields(line);
            String name = f.get(header.indexOf("name"));
            if (Arrays.stream(AGGREGATE_SUFFIXES).anyMatch(name::endsWith)) {
                continue;
            }
            if ("true".equals(f.get(header.indexOf("error_occurred")))) {
                notes.add(NATIVE_RUNTIME + ": " + name + " not measured: " + f.get(header.indexOf("error_message")));
                continue;
            }
            double value = Double.parseDouble(f.get(header.indexOf("real_time")))
                    * nanosPer(f.get(header.indexOf("time_unit")));
            int round = repetitions.merge(name, 1, Integer::sum) - 1;
            Series s = nativeSeries(name);
            s.byRound.put(round, value);
            s.label = f.get(header.indexOf("label"));
        }
    }

    private Series nativeSeries(String name) {
        String[] parts = name.split("/");
        if (parts[0].equals("client_call")) {
            return series(NATIVE_RUNTIME, "client call", "int function(int) through a pointer", parts[1], "time", "ns");
        }
        if (parts[0].equals("memcpy")) {
            return series(NATIVE_RUNTIME, "codecs", "memcpy, " + size(Integer.parseInt(parts[1])), "memcpy", "time", "ns");
        }
        return series(NATIVE_RUNTIME, "codecs", codecCase(parts[0], parts[1], Integer.parseInt(parts[3])), parts[2], "time", "ns");
    }

    private static String codecCase(String converter, String text, int size) {
        return converter + ", " + text.replace("@", " in ") + ", " + size(size);
    }

    private static List<String> csvFields(String line) {
        List<String> fields = new ArrayList<>();
        StringBuilder field = new StringBuilder();
        boolean quoted = false;
        for (int i = 0; i < line.length(); i++) {
            char c = line.charAt(i);
            if (c == '"') {
                if (quoted && i + 1 < line.length() && line.charAt(i + 1) == '"') {
                    field.append('"');
                    i++;
                } else {
                    quoted = !quoted;
                }
            } else if (c == ',' && !quoted) {
                fields.add(field.toString());
                field.setLength(0);
            } else {
                field.append(c);
            }
        }
        fields.add(field.toString());
        return fields;
    }

    private static double nanosPer(String unit) {
        switch (unit) {
            case "us":
                return 1e3;
            case "ms":
                return 1e6;
            case "s":
                return 1e9;
            default:
                return 1;
        }
    }

    private void writeRaw(Path file) throws IOException {
        try (PrintWriter raw = new PrintWriter(Files.newBufferedWriter(file, StandardCharsets.UTF_8))) {
            raw.println("runtime\tgroup\tcase\tsubject\tmetric\tunit\tround\tvalue");
            for (Series s : series.values()) {
                for (Map.Entry<Integer, Double> e : s.byRound.entrySet()) {
                    raw.printf(Locale.ROOT, "%s\t%s\t%s\t%s\t%s\t%s\t%d\t%.6g%n", s.runtime, s.group, s.caseName,
                            s.subject, s.metric, s.unit, e.getKey(), e.getValue());
                }
            }
        }
    }

    private String table() {
        for (String group : new String[] {"forwarding", "client call", "eval", "callbacks", "heap"}) {
            for (String caseName : casesOf(group)) {
                for (String runtime : runtimesOf(group, caseName)) {
                    javaRow(group, caseName, runtime);
                }
            }
        }
        codecRows();
        StringBuilder out = new StringBuilder();
        out.append("| Group | Case | Runtime | Ours | Floor | Alternatives | Ratios against targets |\n");
        out.append("|---|---|---|---|---|---|---|\n");
        for (String[] row : rows) {
            out.append("| ").append(String.join(" | ", row)).append(" |\n");
        }
        out.append('\n');
        out.append(String.format("Targets met: %d, missed: %d. Figures are medians of interleaved rounds, "
                + "(min–max) in brackets; Java ratios are the median (min–max) of the ratios within each round.%n",
                targetsMet, targetsMissed));
        for (String note : notes) {
            out.append("- ").append(note).append('\n');
        }
        return out.toString();
    }

    private Set<String> casesOf(String group) {
        Set<String> cases = new LinkedHashSet<>();
        for (Series s : series.values()) {
            if (s.group.equals(group)) {
                cases.add(s.caseName);
            }
        }
        return cases;
    }

    private Set<String> runtimesOf(String group, String caseName) {
        Set<String> runtimes = new LinkedHashSet<>();
        for (Series s : series.values()) {
            if (s.group.equals(group) && s.caseName.equals(caseName)) {
                runtimes.add(s.runtime);
            }
        }
        return runtimes;
    }

    private void javaRow(String group, String caseName, String runtime) {
        switch (group) {
            case "forwarding": {
                Series bridge = find(runtime, group, caseName, "bridge", "time");
                Series floor = find(runtime, group, caseName, "floor", "time");
                Series jna = find(runtime, group, caseName, "JNA", "time");
                Series ffm = find(runtime, group, caseName, "FFM", "time");
                List<String> ratios = new ArrayList<>();
                ratios.add(atMost("bridge / empty native", pairedRatio(bridge, floor), FORWARD_FLOOR_TARGET));
                if (jna != null) {
                    ratios.add(atLeast("JNA / bridge", pairedRatio(jna, bridge), FORWARD_JNA_TARGET));
                }
                if (ffm != null) {
                    ratios.add(atMost("bridge / FFM", pairedRatio(bridge, ffm), FORWARD_FFM_TARGET));
                }
                addRow(group, caseName, runtime, timeCell("bridge", bridge), timeCell("empty native", floor),
                        alternatives(jna, ffm), ratios);
                break;
            }
            case "client call": {
                Series client = find(runtime, group, caseName, "vx_init", "time");
                Series empty = find(runtime, group, caseName, "empty", "time");
                addRow(group, caseName, runtime, timeCell("stand-in vx_init", client), timeCell("empty function", empty), "",
                        Arrays.asList(String.format("vx_init − empty: %s (no target)", time(client.median() - empty.median()))));
                break;
            }
            case "eval": {
                Series bridge = find(runtime, group, caseName, "bridge", "time");
                Series floor = find(runtime, group, caseName, "floor", "time");
                Series jna = find(runtime, group, caseName, "JNA", "time");
                Series ffm = find(runtime, group, caseName, "FFM", "time");
                List<String> ratios = new ArrayList<>();
                double target = evalTarget(caseName);
                ratios.add(Double.isNaN(target) ? info("bridge / JNI floor", pairedRatio(bridge, floor))
                        : atMost("bridge / JNI floor", pairedRatio(bridge, floor), target));
                if (jna != null) {
                    ratios.add(above("JNA / bridge", pairedRatio(jna, bridge), EVAL_JNA_TARGET));
                }
                if (ffm != null) {
                    ratios.add(info("FFM / bridge", pairedRatio(ffm, bridge)));
                }
                addRow(group, caseName.replace("->", "→"), runtime, timeCell("bridge", bridge),
                        timeCell("JNI floor", floor), alternatives(jna, ffm), ratios);
                break;
            }
            case "callbacks": {
                Series bridge = find(runtime, group, caseName, "bridge", "per delivery");
                Series floor = find(runtime, group, caseName, "floor", "per delivery");
                Series bridgeRate = find(runtime, group, caseName, "bridge", "per second");
                Series floorRate = find(runtime, group, caseName, "floor", "per second");
                addRow(group, caseName, runtime,
                        timeCell("bridge", bridge) + " per delivery, " + rateCell(bridgeRate),
                        timeCell("floor trampoline", floor) + " per delivery, " + rateCell(floorRate), "",
                        Arrays.asList(atMost("bridge / floor per delivery", pairedRatio(bridge, floor), CALLBACK_FLOOR_TARGET),
                                info("bridge / floor deliveries per second", pairedRatio(bridgeRate, floorRate))));
                break;
            }
            case "heap": {
                Series growth = find(runtime, group, caseName, "bridge", "RSS growth");
                Series peak = find(runtime, group, caseName, "bridge", "RSS peak growth");
                Series base = find(runtime, group, caseName, "bridge", "RSS after warm-up");
                double grown = growth.median();
                addRow(group, caseName, runtime,
                        String.format("bridge: RSS %+.2f MiB, peak %+.2f MiB, from %.1f MiB after warm-up", grown,
                                peak.median(), base.median()), "", "",
                        Arrays.asList(verdict(String.format("RSS growth %+.2f MiB", grown), "≤ " + fixed(HEAP_GROWTH_TARGET_MIB) + " MiB",
                                Math.abs(grown) <= HEAP_GROWTH_TARGET_MIB)));
                break;
            }
            default:
                break;
        }
    }

    // NaN where the figure is only reported: under a multi-byte code set
    // other than UTF-8 the conversion is iconv's.
    private static double evalTarget(String caseName) {
        if (caseName.endsWith(", UTF-8")) {
            return EVAL_NON_ASCII_UTF8_TARGET;
        }
        if (caseName.endsWith(", ISO-8859-1")) {
            return EVAL_LATIN1_TARGET;
        }
        if (caseName.contains(", ")) {
            return Double.NaN;
        }
        if (caseName.startsWith(EvalCase.SHORT + " B -> " + EvalCase.SHORT + " B")) {
            return EVAL_SHORT_TARGET;
        }
        if (caseName.startsWith(EvalCase.MEDIUM + " B")) {
            return EVAL_MEDIUM_TARGET;
        }
        return EVAL_LONG_TARGET;
    }

    private void codecRows() {
        Map<String, List<String>> cases = new LinkedHashMap<>();
        for (String caseName : casesOf("codecs")) {
            String stem = caseName.substring(0, caseName.lastIndexOf(", "));
            if (!stem.startsWith("memcpy")) {
                cases.computeIfAbsent(stem, k -> new ArrayList<>()).add(caseName);
            }
        }
        List<String> stems = new ArrayList<>(cases.keySet());
        stems.sort(Comparator.comparingInt((String stem) -> CONVERTERS.indexOf(stem.split(", ")[0]))
                .thenComparingInt(stem -> TEXTS.indexOf(stem.split(", ")[1])));
        for (String stem : stems) {
            boolean ascii = stem.contains(", ASCII");
            Series previous = null;
            int previousSize = 0;
            for (int size : CODEC_SIZES) {
                String caseName = stem + ", " + size(size);
                Series ours = find(NATIVE_RUNTIME, "codecs", caseName, "ours", "time");
                Series iconv = find(NATIVE_RUNTIME, "codecs", caseName, "iconv", "time");
                Series memcpy = find(NATIVE_RUNTIME, "codecs", "memcpy, " + size(size), "memcpy", "time");
                if (ours == null) {
                    continue;
                }
                List<String> ratios = new ArrayList<>();
                if (iconv != null) {
                    double r = iconv.median() / ours.median();
                    ratios.add(ascii ? atLeast("iconv / ours", new double[] {r, r, r}, CODEC_ICONV_TARGET) : info("iconv / ours", new double[] {r, r, r}));
                }
                if (memcpy != null) {
                    double r = ours.median() / memcpy.median();
                    double[] ratio = {r, r, r};
                    ratios.add(ascii && size == CODEC_SIZES[CODEC_SIZES.length - 1]
                            ? atMost("ours / memcpy", ratio, CODEC_MEMCPY_TARGET) : info("ours / memcpy", ratio));
                }
                if (previous != null) {
                    double doublings = Math.log((double) size / previousSize) / Math.log(2);
                    double step = Math.pow(ours.median() / previous.median(), 1 / doublings);
                    // Linear cost is exactly 2.00 per doubling, so the step is
                    // judged at the two decimals shown: the third is noise.
                    double shown = Math.round(step * 100) / 100.0;
                    ratios.add(atMost("step per doubling from " + size(previousSize), new double[] {shown, shown, shown},
                            CODEC_STEP_TARGET));
                }
                String oursCell = timeCell("ours", ours) + (ours.label.isEmpty() ? "" : " (" + ours.label + ")");
                addRow("codecs", caseName, NATIVE_RUNTIME, oursCell, memcpy != null ? timeCell("memcpy", memcpy) : "",
                        iconv != null ? timeCell("iconv", iconv) : "", ratios);
                previous = ours;
                previousSize = size;
            }
        }
    }

    private void addRow(String group, String caseName, String runtime, String ours, String floor, String alternatives,
            List<String> ratios) {
        rows.add(new String[] {group, caseName, runtime, ours, floor, alternatives, String.join("; ", ratios)});
    }

    private static String alternatives(Series jna, Series ffm) {
        List<String> cells = new ArrayList<>();
        if (jna != null) {
            cells.add(timeCell("JNA", jna));
        }
        if (ffm != null) {
            cells.add(timeCell("FFM", ffm));
        }
        return cells.isEmpty() ? "not measured here" : String.join("; ", cells);
    }

    // The median, min and max of a / b within each round.
    private static double[] pairedRatio(Series a, Series b) {
        List<Double> ratios = new ArrayList<>();
        for (Map.Entry<Integer, Double> e : a.byRound.entrySet()) {
            Double other = b.byRound.get(e.getKey());
            if (other != null) {
                ratios.add(e.getValue() / other);
            }
        }
        double[] values = ratios.stream().mapToDouble(Double::doubleValue).toArray();
        return new double[] {Harness.median(values), Arrays.stream(values).min().orElse(Double.NaN),
            Arrays.stream(values).max().orElse(Double.NaN)};
    }

    private String atMost(String name, double[] ratio, double target) {
        return verdict(name + " " + ratioText(ratio), "≤ " + fixed(target), ratio[0] <= target);
    }

    private String atLeast(String name, double[] ratio, double target) {
        return verdict(name + " " + ratioText(ratio), "≥ " + fixed(target), ratio[0] >= target);
    }

    private String above(String name, double[] ratio, double target) {
        return verdict(name + " " + ratioText(ratio), "> " + fixed(target), ratio[0] > target);
    }

    private static String info(String name, double[] ratio) {
        return name + " " + ratioText(ratio) + " (no target)";
    }

    private String verdict(String measured, String target, boolean met) {
        if (met) {
            targetsMet++;
        } else {
            targetsMissed++;
        }
        return measured + " (" + target + ": " + (met ? "met" : "**missed**") + ")";
    }

    private static String ratioText(double[] ratio) {
        if (ratio[1] == ratio[0] && ratio[2] == ratio[0]) {
            return fixed(ratio[0]);
        }
        return fixed(ratio[0]) + " (" + fixed(ratio[1]) + "–" + fixed(ratio[2]) + ")";
    }

    private static String fixed(double value) {
        return String.format(Locale.ROOT, value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
    }

    private static String timeCell(String label, Series s) {
        if (s == null) {
            return "";
        }
        double median = s.median();
        double scale = median >= 1e6 ? 1e6 : median >= 1e3 ? 1e3 : 1;
        String unit = scale == 1e6 ? "ms" : scale == 1e3 ? "µs" : "ns";
        if (s.byRound.size() == 1) {
            return String.format(Locale.ROOT, "%s %s %s", label, significant(median / scale), unit);
        }
        return String.format(Locale.ROOT, "%s %s %s (%s–%s)", label, significant(median / scale), unit,
                significant(s.min() / scale), significant(s.max() / scale));
    }

    private static String rateCell(Series s) {
        return String.format(Locale.ROOT, "%s k/s (%s–%s)", significant(s.median() / 1e3), significant(s.min() / 1e3),
                significant(s.max() / 1e3));
    }

    private static String time(double nanos) {
        double magnitude = Math.abs(nanos);
        if (magnitude >= 1e6) {
            return significant(nanos / 1e6) + " ms";
        }
        return magnitude >= 1e3 ? significant(nanos / 1e3) + " µs" : significant(nanos) + " ns";
    }

    private static String significant(double value) {
        double magnitude = Math.abs(value);
        return String.format(Locale.ROOT, magnitude >= 100 ? "%.0f" : magnitude >= 10 ? "%.1f" : "%.2f", value);
    }

    static String size(int bytes) {
        return bytes >= 1 << 20 ? (bytes >> 20) + " MiB" : bytes >= 1 << 10 ? (bytes >> 10) + " KiB" : bytes + " B";
    }
}

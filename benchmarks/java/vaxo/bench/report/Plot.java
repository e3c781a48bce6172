package vaxo.bench.report;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * plot.png, drawn by gnuplot from one run: on the left eval's round trip
 * against text length in each JVM, with the non-ASCII cases of each code set
 * as single points, on the right the codecs on ASCII against text length
 * next to iconv and memcpy. Each point is a median, its bar the spread across
 * JVMs (across repetitions for the codecs). Its script and data stay beside it.
 */
final class Plot {
    private static final List<String> EVAL_SUBJECTS = Arrays.asList("bridge", "floor", "JNA", "FFM");
    private static final String[] EVAL_COLOURS = {"#d62728", "#000000", "#1f77b4", "#2ca02c"};
    private static final String[] CODEC_COLOURS = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
    private static final String MEMCPY_COLOUR = "#000000";
    private static final int NON_ASCII_POINT_TYPES = 10;

    private Plot() {
    }

    /** One line of the plot: its points by text length, and how gnuplot draws it. */
    private static final class Line {
        final String title;
        final String style;
        final TreeMap<Integer, Spread> points = new TreeMap<>();

        Line(String title, String style) {
            this.title = title;
            this.style = style;
        }
    }

    static void draw(Collection<Series> all, Path out, PrintStream stdout) throws IOException {
        List<String> runtimes = new ArrayList<>();
        Map<String, Line> evalLines = new TreeMap<>();
        Map<String, Line> codecLines = new TreeMap<>();
        for (Series s : all) {
            CaseKey k = s.key;
            int subject = EVAL_SUBJECTS.indexOf(s.subject);
            if (k.group.equals("eval") && subject >= 0) {
                if (!runtimes.contains(s.runtime)) {
                    runtimes.add(s.runtime);
                }
                int runtime = runtimes.indexOf(s.runtime);
                String who = s.runtime + ", " + (s.subject.equals("floor") ? "JNI floor" : s.subject);
                if (k.text.equals("ASCII") && k.echoes()) {
                    String style = String.format("linecolor rgb '%s' dashtype %d pointtype %d", EVAL_COLOURS[subject],
                            runtime + 1, runtime + 1);
                    evalLines.computeIfAbsent(subject + " " + runtime, id -> new Line(who, style))
                            .points.put(k.inputBytes, s.summary());
                } else if (!k.text.equals("ASCII") && subject < 2) {
                    // One point each: non-ASCII text of one length in each code set.
                    String title = who + ", " + k.text + " in " + k.codeSet;
                    String style = String.format("linecolor rgb '%s' pointtype %d pointsize 2", EVAL_COLOURS[subject],
                            4 + evalLines.size() % NON_ASCII_POINT_TYPES);
                    evalLines.computeIfAbsent(subject + " x " + title, id -> new Line(title, style))
                            .points.put(k.inputBytes, s.summary());
                }
            } else if (k.group.equals("codecs") && k.operation.equals("memcpy")) {
                codecLines.computeIfAbsent("9 memcpy", id -> new Line("memcpy",
                        "linecolor rgb '" + MEMCPY_COLOUR + "' linewidth 2")).points.put(k.inputBytes, s.summary());
            } else if (k.group.equals("codecs") && k.text.equals("ASCII")
                    && (k.codeSet.equals(CaseKey.NONE) || k.codeSet.equals("UTF-8"))) {
                int converter = CaseKey.CONVERTERS.indexOf(k.operation);
                String style = String.format("linecolor rgb '%s' dashtype %d", CODEC_COLOURS[converter],
                        s.subject.equals("ours") ? 1 : 2);
                codecLines.computeIfAbsent(converter + " " + s.subject,
                        id -> new Line(k.operation + " (" + s.subject + ")", style)).points.put(k.inputBytes, s.summary());
            }
        }
        if (evalLines.isEmpty() && codecLines.isEmpty()) {
            return;
        }
        Path data = out.resolve("plot-data");
        Files.createDirectories(data);
        Path png = out.resolve("plot.png");
        StringBuilder script = new StringBuilder();
        script.append("set terminal pngcairo size 1800,800 font ',10' noenhanced\n");
        script.append("set output '").append(png).append("'\n");
        script.append("set multiplot layout 1,2\n");
        script.append("set logscale xy\nset grid\nset key top left font ',8' spacing 0.9\nset bars small\n");
        script.append("set xlabel 'text length (bytes of UTF-8)'\nset ylabel 'time per call (ns)'\n");
        int file = 0;
        if (!evalLines.isEmpty()) {
            script.append("set title 'eval round trip, command and result of that length; bars: min-max across JVMs'\n");
            file = plot(script, evalLines.values(), data, file);
        }
        if (!codecLines.isEmpty()) {
            script.append("set title 'codecs on ASCII, local code page UTF-8; iconv dashed'\n");
            plot(script, codecLines.values(), data, file);
        }
        script.append("unset multiplot\n");
        Path gp = out.resolve("plot.gp");
        Files.write(gp, script.toString().getBytes(StandardCharsets.UTF_8));
        try {
            Process gnuplot = new ProcessBuilder("gnuplot", gp.toString()).inheritIO().start();
            stdout.println(gnuplot.waitFor() == 0 ? "Plot: " + png : "gnuplot failed on " + gp);
        } catch (IOException | InterruptedException e) {
            stdout.println("No plot: gnuplot did not run (" + e.getMessage() + "); its script is " + gp);
        }
    }

    // Writes each line's points (length, median, min, max) to a file of its
    // own and one plot command for them all.
    private static int plot(StringBuilder script, Collection<Line> lines, Path data, int firstFile) throws IOException {
        List<String> parts = new ArrayList<>();
        int file = firstFile;
        for (Line line : lines) {
            Path f = data.resolve("series-" + (file++) + ".dat");
            StringBuilder text = new StringBuilder();
            for (Map.Entry<Integer, Spread> p : line.points.entrySet()) {
                Spread y = p.getValue();
                text.append(p.getKey()).append(' ').append(Numbers.raw(y.median)).append(' ').append(Numbers.raw(y.min))
                        .append(' ').append(Numbers.raw(y.max)).append('\n');
            }
            Files.write(f, text.toString().getBytes(StandardCharsets.UTF_8));
            parts.add(String.format("'%s' using 1:2:3:4 with yerrorlines %s title \"%s\"", f, line.style, line.title));
        }
        script.append("plot ").append(String.join(", \\\n  ", parts)).append('\n');
        return file;
    }
}

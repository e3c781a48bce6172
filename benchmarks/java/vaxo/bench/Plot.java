package vaxo.bench;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.TreeMap;

/**
 * plot.png, drawn by gnuplot from one run: on the left eval's round trip
 * against text length in each JVM, with the non-ASCII cases of each code set
 * as single points, on the right the codecs on ASCII
 * against text length next to iconv and memcpy. Its script and data stay
 * beside it.
 */
final class Plot {
    private static final List<String> EVAL_SUBJECTS = Arrays.asList("bridge", "floor", "JNA", "FFM");
    private static final String[] EVAL_COLOURS = {"#d62728", "#000000", "#1f77b4", "#2ca02c"};
    private static final String[] CODEC_COLOURS = {"#d62728", "#1f77b4", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
    private static final String MEMCPY_COLOUR = "#000000";
    private static final String NON_ASCII_CASE = "\\S+ (\\d+) B -> \\1 B, .+";

    private Plot() {
    }

    /** One line of the plot: its points by text length, and how gnuplot draws it. */
    private static final class Line {
        final String title;
        final String style;
        final TreeMap<Integer, Double> points = new TreeMap<>();

        Line(String title, String style) {
            this.title = title;
            this.style = style;
        }
    }

    static void draw(Collection<Report.Series> series, Path out, PrintStream stdout) throws IOException {
        List<String> runtimes = new ArrayList<>();
        Map<String, Line> evalLines = new TreeMap<>();
        Map<String, Line> codecLines = new TreeMap<>();
        for (Report.Series s : series) {
            if (s.group.equals("eval") && s.caseName.matches("(\\d+) B -> \\1 B") && EVAL_SUBJECTS.contains(s.subject)) {
                if (!runtimes.contains(s.runtime)) {
                    runtimes.add(s.runtime);
                }
                int runtime = runtimes.indexOf(s.runtime);
                int subject = EVAL_SUBJECTS.indexOf(s.subject);
                String title = s.runtime + ", " + (s.subject.equals("floor") ? "JNI floor" : s.subject);
                String style = String.format("linecolor rgb '%s' dashtype %d pointtype %d", EVAL_COLOURS[subject],
                        runtime + 1, runtime + 1);
                int length = Integer.parseInt(s.caseName.substring(0, s.caseName.indexOf(' ')));
                evalLines.computeIfAbsent(String.format("%d %d", subject, runtime), k -> new Line(title, style))
                        .points.put(length, s.median());
            } else if (s.group.equals("eval") && (s.subject.equals("bridge") || s.subject.equals("floor"))
                    && s.caseName.matches(NON_ASCII_CASE)) {
                // One point each: non-ASCII text of one length in each code set.
                String[] words = s.caseName.split(" ");
                String text = s.caseName.substring(0, s.caseName.indexOf(' ')) + " in "
                        + s.caseName.substring(s.caseName.lastIndexOf(", ") + 2);
                String title = s.runtime + ", " + (s.subject.equals("floor") ? "JNI floor" : "bridge") + ", " + text;
                int subject = EVAL_SUBJECTS.indexOf(s.subject);
                int kind = evalLines.size();
                String style = String.format("linecolor rgb '%s' pointtype %d pointsize 2", EVAL_COLOURS[subject], 4 + kind % 10);
                evalLines.computeIfAbsent(String.format("%d x %s", subject, title), k -> new Line(title, style))
                        .points.put(Integer.parseInt(words[1]), s.median());
            } else if (s.group.equals("codecs")) {
                String[] parts = s.caseName.split(", ");
                int size = parseSize(parts[parts.length - 1]);
                if (parts[0].equals("memcpy")) {
                    codecLines.computeIfAbsent("9 memcpy", k -> new Line("memcpy",
                            "linecolor rgb '" + MEMCPY_COLOUR + "' linewidth 2")).points.put(size, s.median());
                } else if (parts[1].equals("ASCII") || parts[1].equals("ASCII in UTF-8")) {
                    int converter = Report.CONVERTERS.indexOf(parts[0]);
                    boolean ours = s.subject.equals("ours");
                    String style = String.format("linecolor rgb '%s' dashtype %d", CODEC_COLOURS[converter], ours ? 1 : 2);
                    codecLines.computeIfAbsent(converter + " " + s.subject, k -> new Line(parts[0] + " (" + s.subject + ")", style))
                            .points.put(size, s.median());
                }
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
        script.append("set logscale xy\nset grid\nset key top left\n");
        script.append("set xlabel 'text length (bytes of UTF-8)'\nset ylabel 'time per call (ns)'\n");
        int file = 0;
        if (!evalLines.isEmpty()) {
            script.append("set title 'eval round trip, command and result of that length'\n");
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

    // Writes each line's points to a file of its own and one plot command for them all.
    private static int plot(StringBuilder script, Collection<Line> lines, Path data, int firstFile) throws IOException {
        List<String> parts = new ArrayList<>();
        int file = firstFile;
        for (Line line : lines) {
            Path f = data.resolve("series-" + (file++) + ".dat");
            StringBuilder text = new StringBuilder();
            for (Map.Entry<Integer, Double> p : line.points.entrySet()) {
                text.append(p.getKey()).append(' ').append(String.format(Locale.ROOT, "%.6g", p.getValue())).append('\n');
            }
            Files.write(f, text.toString().getBytes(StandardCharsets.UTF_8));
            parts.add(String.format("'%s' using 1:2 with linespoints %s title \"%s\"", f, line.style, line.title));
        }
        script.append("plot ").append(String.join(", \\\n  ", parts)).append('\n');
        return file;
    }

    private static int parseSize(String text) {
        String[] f = text.split(" ");
        int n = Integer.parseInt(f[0]);
        return f[1].equals("MiB") ? n << 20 : f[1].equals("KiB") ? n << 10 : n;
    }
}

package vaxo.bench.report;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Puts one benchmark run into one Markdown table: reads the raw files of
 * every process, writes the table to results.md and all of them to raw.tsv,
 * and has Plot draw plot.png.
 *
 * <p>Usage: Report OUT_DIR RAW_FILE...
 */
public final class Report {
    private Report() {
    }

    public static void main(String[] args) throws IOException {
        if (args.length < 2) {
            System.err.println("usage: Report OUT_DIR RAW_FILE...");
            System.exit(2);
        }
        Path out = Paths.get(args[0]);
        List<Path> files = new ArrayList<>();
        Measurements measurements = new Measurements();
        for (int i = 1; i < args.length; i++) {
            Path file = Paths.get(args[i]);
            if (measurements.read(file) == 0) {
                System.err.println("Report: " + file + " holds no measurement");
                System.exit(1);
            }
            files.add(file);
        }
        RawFile.merge(files, out.resolve("raw.tsv"));
        Table table = Table.of(measurements);
        String markdown = table.markdown();
        Files.write(out.resolve("results.md"), markdown.getBytes(StandardCharsets.UTF_8));
        PrintStream stdout = new PrintStream(System.out, true, "UTF-8");
        stdout.print(markdown);
        Plot.draw(measurements.all(), out, stdout);
    }
}

package vaxo.bench.report;

import java.util.function.DoubleFunction;

/**
 * Holds each figure to its target on its median (across JVMs for the Java
 * harness), and counts the verdicts, and among them those the JVMs (or the
 * native repetitions) disagree on: those sit within noise of their bound.
 */
final class Judge {
    private int met;
    private int missed;
    private int withinNoise;

    /** "name figure (spread) (bound: verdict)", or "(no target)". */
    String ratio(CaseKey key, String ratio, Spread figure) {
        return judge(key, ratio, ratio, figure, Numbers::format, "");
    }

    String judge(CaseKey key, String ratio, String shownAs, Spread figure, DoubleFunction<String> format, String unit) {
        String measured = shownAs + " " + figure.text(format, unit);
        Targets.Bound bound = Targets.find(key, ratio);
        if (bound == null) {
            return measured + " (no target)";
        }
        boolean ok = bound.met(figure.median);
        if (ok) {
            met++;
        } else {
            missed++;
        }
        boolean noisy = figure.showsNoise() && (bound.met(figure.min) != ok || bound.met(figure.max) != ok);
        if (noisy) {
            withinNoise++;
        }
        // Where the figure shown rounds to the bound, the digits that decided.
        String decided = format.apply(figure.median).equals(format.apply(bound.value))
                ? " at " + Numbers.precise(figure.median) : "";
        return measured + " (" + bound + ": " + (ok ? "met" : "**missed**") + decided
                + (noisy ? ", within the " + figure.across + "' spread" : "") + ")";
    }

    String summary() {
        return String.format("Targets met: %d, missed: %d; of these, %d within noise (the bound inside the spread "
                + "across JVMs, or across repetitions for native figures).", met, missed, withinNoise);
    }

    int missed() {
        return missed;
    }

    int judged() {
        return met + missed;
    }
}

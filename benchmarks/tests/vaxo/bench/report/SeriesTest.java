package vaxo.bench.report;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

class SeriesTest {
    private static final CaseKey KEY = CaseKey.eval("ASCII", "UTF-8", 16, 16);
    private static final double EXACT = 1e-12;

    private static Series series(String subject, double[][] byProcess) {
        Series s = new Series("JDK 17 x86-64", KEY, subject, "time", "ns");
        for (int p = 0; p < byProcess.length; p++) {
            for (int round = 0; round < byProcess[p].length; round++) {
                s.add(p + 1, round, byProcess[p][round]);
            }
        }
        return s;
    }

    // The figure a verdict reads is the median of the JVMs' own medians,
    // not of all rounds pooled: the pooled median here is 30.
    @Test
    void severalProcessesGiveTheMedianOfTheirMediansAndTheirSpread() {
        Spread s = series("bridge", new double[][] {{10, 11, 12}, {30, 31, 32}, {29, 28, 90}}).summary();
        assertEquals(29, s.median, EXACT);
        assertEquals(11, s.min, EXACT);
        assertEquals(31, s.max, EXACT);
        assertEquals(Spread.JVMS, s.across);
        assertEquals(3, s.count);
    }

    @Test
    void oneProcessGivesTheSpreadOfItsRounds() {
        Spread s = series("bridge", new double[][] {{12, 10, 11, 40}}).summary();
        assertEquals(11.5, s.median, EXACT);
        assertEquals(10, s.min, EXACT);
        assertEquals(40, s.max, EXACT);
        assertEquals(Spread.ROUNDS, s.across);
    }

    // Round by round: the ratio of the medians here would be 30 / 40.
    @Test
    void ratiosArePairedByRoundWithinEachProcess() {
        Series a = series("bridge", new double[][] {{10, 30, 100}, {10, 30, 100}});
        Series b = series("floor", new double[][] {{4, 40, 50}, {100, 15, 20}});
        Spread ratio = a.ratioTo(b);
        // Process 1: 2.5, 0.75, 2 -> 2; process 2: 0.1, 2, 5 -> 2.
        assertEquals(2, ratio.median, EXACT);
        assertEquals(2, ratio.min, EXACT);
        assertEquals(2, ratio.max, EXACT);
    }

    @Test
    void roundsOnlyOneSubjectRanAreLeftOut() {
        Series a = series("bridge", new double[][] {{10, 20, 30, 1000}});
        Series b = series("floor", new double[][] {{10, 10, 10}});
        assertEquals(2, a.ratioTo(b).median, EXACT);
        assertEquals(3, a.ratioTo(b).max, EXACT);
    }
}

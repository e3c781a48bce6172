package vaxo.bench;

/**
 * One subject's operation in a loop of its own, so that each loop is compiled
 * for its one call site. Returns something derived from every result.
 */
public interface Loop {
    long run(int n);
}

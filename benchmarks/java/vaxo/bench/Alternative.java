package vaxo.bench;

/** What a user could pick instead of the bridge to call the same client functions. */
public interface Alternative {
    /** The client's result buffer, as vx_client.h fixes it. */
    int RESULT_BUFFER_SIZE = 2048;

    String name();

    /** vx_init(i) for i from 0 to n - 1. */
    Loop forward();

    /** The command converted to the local code page, vx_eval, and the result back as a String; n times. */
    Loop eval(String command);

    /** One such eval, to check what comes back before it is measured. */
    String evalOnce(String command);
}

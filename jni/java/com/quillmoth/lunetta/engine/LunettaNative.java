package com.quillmoth.lunetta.engine;

/**
 * The native library's entry points. Every method must be called on the GL
 * thread (GLSurfaceView's renderer thread, or queueEvent from elsewhere) with
 * the GL context current. See jni/README.md for when to call each.
 *
 * Touches: ids and view coordinates in pixels, y down, one entry per pointer
 * that changed (extra entries beyond the shortest array are ignored).
 */
public final class LunettaNative {
    private LunettaNative() {}

    /** A new GL context: the first one starts the game, later ones restore GL resources. */
    public static native void nativeInit(int width, int height);

    /** The surface changed size; the context stays. */
    public static native void nativeSurfaceChanged(int width, int height);

    public static native void nativeTouchesBegin(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesEnd(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    public static native void nativeBackKey();

    /** The activity is pausing: call while the GL context is still current. */
    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** One frame: a tick and a draw. False once the game has asked to end. */
    public static native boolean nativeRender();
}

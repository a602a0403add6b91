// Logs the GL calls a process makes, with a hash of every buffer, texture
// and read-back it passes, to the file named by GL_CALLS_LOG. Preloaded into
// two runs of the same script, it tells a difference in what the game asked
// of GL from a difference in what GL drew for the same asks.
//
//   cc -shared -fPIC -O1 gl-calls.c -o gl-calls.so -ldl
//   GL_CALLS_LOG=run1.log LD_PRELOAD=./gl-calls.so lunetta-replay ...
#define _GNU_SOURCE
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// The static stream is opened on the first call and handed back on every later one, so all
// wrappers write to one log in call order. Mode "w" empties a log left by an earlier run, and
// without GL_CALLS_LOG the name falls back to gl-calls.log in the working directory.
static FILE* out(void) {
    static FILE* f;
    if (!f) {
        const char* path = getenv("GL_CALLS_LOG");
        f = fopen(path ? path : "gl-calls.log", "w");
    }
    return f;
}

// Xors in a byte, then multiplies, so the result depends on the order of the bytes as well as
// their values. Unsigned arithmetic wraps, which is defined in C and gives the same hash in both
// runs.
static unsigned long long hash(const void* p, size_t n) {
    const unsigned char* b = p;
    unsigned long long h = 1469598103934665603ull;
    // A null p skips the loop and returns the start value, because GL accepts null in glTexImage2D
    // and glBufferData to reserve storage without filling it.
    for (size_t i = 0; p && i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// RTLD_NEXT looks the name up in the libraries loaded after this one; a plain lookup could find
// the wrapper itself and recurse for ever. The static pointer is declared inside each wrapper, so
// each one caches its own function with the exact type from the GL header.
#define REAL(name)                 \
    static __typeof__(&name) real; \
    if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

void glBindFramebuffer(GLenum t, GLuint f) {
    REAL(glBindFramebuffer);
    fprintf(out(), "bindFramebuffer %u\n", f);
    real(t, f);
}
void glFramebufferTexture2D(GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l) {
    REAL(glFramebufferTexture2D);
    fprintf(out(), "framebufferTexture %u\n", tex);
    real(t, a, tt, tex, l);
}
void glBindTexture(GLenum t, GLuint n) {
    REAL(glBindTexture);
    fprintf(out(), "bindTexture %u\n", n);
    real(t, n);
}
void glDeleteTextures(GLsizei n, const GLuint* names) {
    REAL(glDeleteTextures);
    // Logs the count and the first name alone; the test on n keeps an empty list from being read.
    fprintf(out(), "deleteTextures %d %u\n", n, n > 0 ? names[0] : 0);
    real(n, names);
}
void glTexParameteri(GLenum t, GLenum p, GLint v) {
    REAL(glTexParameteri);
    fprintf(out(), "texParameter %x %x\n", p, v);
    real(t, p, v);
}
void glTexImage2D(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                  const void* p) {
    REAL(glTexImage2D);
    // The cast comes first so that the whole product is computed in size_t rather than in int.
    fprintf(out(), "texImage %dx%d %x %llx\n", w, h, f, hash(p, (size_t)w * h * 4));
    real(t, l, i, w, h, b, f, ty, p);
}
void glTexSubImage2D(GLenum t, GLint l, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum ty,
                     const void* p) {
    REAL(glTexSubImage2D);
    fprintf(out(), "texSubImage %d %d %dx%d %llx\n", x, y, w, h, hash(p, (size_t)w * h * 4));
    real(t, l, x, y, w, h, f, ty, p);
}
void glUseProgram(GLuint p) {
    REAL(glUseProgram);
    fprintf(out(), "useProgram %u\n", p);
    real(p);
}
void glUniform4fv(GLint loc, GLsizei n, const GLfloat* v) {
    REAL(glUniform4fv);
    // One vec4 is four 4-byte floats, so n = 3 hashes 48 bytes.
    fprintf(out(), "uniform4fv %d %llx\n", loc, hash(v, (size_t)n * 16));
    real(loc, n, v);
}
void glBufferData(GLenum t, GLsizeiptr s, const void* d, GLenum u) {
    REAL(glBufferData);
    fprintf(out(), "bufferData %x %ld %llx\n", t, (long)s, hash(d, (size_t)s));
    real(t, s, d, u);
}
// The buffer last bound to GL_ARRAY_BUFFER, 0 for none, which is also GL's starting state.
// glVertexAttribPointer reads it to tell an offset from a client address.
static GLuint arrayBuffer;
void glBindBuffer(GLenum t, GLuint b) {
    REAL(glBindBuffer);
    // Other targets, such as the element array buffer, have no say in how vertex pointers are
    // read, so they must not change this.
    if (t == GL_ARRAY_BUFFER) arrayBuffer = b;
    fprintf(out(), "bindBuffer %x %u\n", t, b);
    real(t, b);
}
void glVertexAttribPointer(GLuint i, GLint n, GLenum t, GLboolean norm, GLsizei s, const void* p) {
    REAL(glVertexAttribPointer);
    // An offset into the bound buffer; a client array's address differs from run to run.
    if (arrayBuffer)
        fprintf(out(), "vertexAttribPointer %u %d %x %d %d at %lu\n", i, n, t, norm, s,
                (unsigned long)(uintptr_t)p);
    else
        fprintf(out(), "vertexAttribPointer %u %d %x %d %d from memory\n", i, n, t, norm, s);
    real(i, n, t, norm, s, p);
}
void glDrawElements(GLenum m, GLsizei c, GLenum t, const void* i) {
    REAL(glDrawElements);
    // Only the count is written: mode, index type and index pointer can differ between two runs
    // without showing here.
    fprintf(out(), "drawElements %d\n", c);
    real(m, c, t, i);
}
void glDrawArrays(GLenum m, GLint f, GLsizei c) {
    REAL(glDrawArrays);
    fprintf(out(), "drawArrays %d %d\n", f, c);
    real(m, f, c);
}
void glBlendFunc(GLenum s, GLenum d) {
    REAL(glBlendFunc);
    fprintf(out(), "blendFunc %x %x\n", s, d);
    real(s, d);
}
void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    REAL(glColorMask);
    fprintf(out(), "colorMask %d%d%d%d\n", r, g, b, a);
    real(r, g, b, a);
}
void glEnable(GLenum c) {
    REAL(glEnable);
    fprintf(out(), "enable %x\n", c);
    real(c);
}
void glDisable(GLenum c) {
    REAL(glDisable);
    fprintf(out(), "disable %x\n", c);
    real(c);
}
void glScissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    REAL(glScissor);
    fprintf(out(), "scissor %d %d %d %d\n", x, y, w, h);
    real(x, y, w, h);
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    REAL(glViewport);
    fprintf(out(), "viewport %d %d %d %d\n", x, y, w, h);
    real(x, y, w, h);
}
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    REAL(glClearColor);
    // %g keeps six significant digits, so 0.1234567 and 0.1234568 both log as 0.123457.
    fprintf(out(), "clearColor %g %g %g %g\n", r, g, b, a);
    real(r, g, b, a);
}
void glClear(GLbitfield b) {
    REAL(glClear);
    fprintf(out(), "clear %x\n", b);
    real(b);
}
void glFlush(void) {
    REAL(glFlush);
    fprintf(out(), "flush\n");
    real();
}
void glFinish(void) {
    REAL(glFinish);
    fprintf(out(), "finish\n");
    real();
}
// What GL drew: the one line two runs of the same asks may tell apart.
void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p) {
    REAL(glReadPixels);
    // The real call comes first here, unlike in the other wrappers, because it fills p; hashing
    // earlier would describe whatever the memory held before.
    real(x, y, w, h, f, t, p);
    fprintf(out(), "readPixels %d %d %dx%d -> %llx\n", x, y, w, h, hash(p, (size_t)w * h * 4));
}

// The WebGL2 (OpenGL ES 3.0) calls that draw a frame of the layer, as a table: in the browser they
// are emscripten's WebGL2 bindings, in the native test a desktop OpenGL context's own.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

// The renderer keeps a copy and calls through it without null checks. An entry added here must
// also be filled wherever a table is made, or it stays null.
struct WebGl2Calls {
  void (*Enable)(GLenum);
  void (*Disable)(GLenum);
  void (*BlendFunc)(GLenum, GLenum);
  void (*DepthFunc)(GLenum);
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
  void (*Scissor)(GLint, GLint, GLsizei, GLsizei);
  void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  void (*ClearDepthf)(GLfloat);
  void (*Clear)(GLbitfield);
  GLuint (*CreateShader)(GLenum);
  // Given three strings with null lengths, so each must end in a zero; the version line has to
  // come first.
  void (*ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void (*CompileShader)(GLuint);
  void (*GetShaderiv)(GLuint, GLenum, GLint*);
  void (*GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*DeleteShader)(GLuint);
  GLuint (*CreateProgram)();
  void (*AttachShader)(GLuint, GLuint);
  void (*BindAttribLocation)(GLuint, GLuint, const GLchar*);
  void (*LinkProgram)(GLuint);
  void (*GetProgramiv)(GLuint, GLenum, GLint*);
  void (*GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*UseProgram)(GLuint);
  // Gives -1 for a uniform the program lacks, as with u_viewport outside the smooth-point program.
  GLint (*GetUniformLocation)(GLuint, const GLchar*);
  void (*Uniform1i)(GLint, GLint);
  void (*Uniform1iv)(GLint, GLsizei, const GLint*);
  void (*Uniform1f)(GLint, GLfloat);
  void (*Uniform1fv)(GLint, GLsizei, const GLfloat*);
  void (*Uniform2fv)(GLint, GLsizei, const GLfloat*);
  void (*Uniform3fv)(GLint, GLsizei, const GLfloat*);
  // Also carries all the lighting in one call: 8 lights of 6 vectors and 6 more make 54.
  void (*Uniform4fv)(GLint, GLsizei, const GLfloat*);
  void (*UniformMatrix3fv)(GLint, GLsizei, GLboolean, const GLfloat*);
  void (*UniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*);
  void (*GenBuffers)(GLsizei, GLuint*);
  void (*BindBuffer)(GLenum, GLuint);
  void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
  void (*GenVertexArrays)(GLsizei, GLuint*);
  void (*BindVertexArray)(GLuint);
  // The last argument is a byte offset into the bound buffer: 12 for the colour, after three
  // floats of position.
  void (*VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
  void (*EnableVertexAttribArray)(GLuint);
  void (*DisableVertexAttribArray)(GLuint);
  // The pointer is a byte offset too: a batch starting at 16-bit index 300 passes 600.
  void (*DrawElementsInstanced)(GLenum, GLsizei, GLenum, const void*, GLsizei);
};

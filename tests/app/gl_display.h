// OpenGL for native tests: an Xvfb display of the test program's own with one freeglut
// window, whose context draws into offscreen framebuffers of the tests.
#pragma once

#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

class GlDisplay : public ::testing::Environment {
  public:
    void SetUp() override {
        // A display number of this process's own: other programs' servers may come and go
        // (and their lock files with them) on the low numbers that Xvfb would pick itself.
        for (int attempt = 0; attempt < 10 && pid_ < 0; ++attempt)
            start(300 + int((getpid() * 7 + attempt * 131) % 600));
        ASSERT_GT(pid_, 0) << "Xvfb did not start";
        int argc = 1;
        char name[] = "app_gl_test";
        char *args[] = {name, nullptr};
        glutInit(&argc, args);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH);
        glutInitWindowSize(64, 64);
        glutCreateWindow("gl");
    }
    void TearDown() override {
        glutExit();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            close(pipe_);
        }
    }

  private:
    // Xvfb on :number, told to write the number to a pipe once it serves.
    void start(int number) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
        // -noreset: the display stays as it is when its last client leaves.
        const char *argv[] = {"Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-noreset",
                              "-screen", "0", "640x480x24", "-nolisten", "tcp",
                              "+extension", "GLX", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = -1;
        int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char answer[32] = {};
        ssize_t n = spawned == 0 ? read(fds[0], answer, sizeof answer - 1) : -1;
        if (n > 0 && std::atoi(answer) == number) {
            // The pipe stays open while the server runs: a server that writes to it again
            // must not find it gone (it would end).
            pid_ = pid;
            pipe_ = fds[0];
            setenv("DISPLAY", display.c_str(), 1);
            return;
        }
        close(fds[0]);
        if (spawned == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid_ = -1;
    int pipe_ = -1;
};

// Made once for the program, whichever of its files include this.
inline ::testing::Environment *const gl_display = ::testing::AddGlobalTestEnvironment(new GlDisplay);

// A framebuffer of colour and 24-bit depth, bound while it lives.
class Framebuffer {
  public:
    Framebuffer(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    ~Framebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, rb_);
    }
    Framebuffer(const Framebuffer &) = delete;
    Framebuffer &operator=(const Framebuffer &) = delete;

    // RGB bytes, bottom row first.
    std::vector<unsigned char> read() const {
        std::vector<unsigned char> pixels(size_t(width_) * height_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

  private:
    int width_, height_;
    GLuint fbo_ = 0, rb_[2] = {};
};

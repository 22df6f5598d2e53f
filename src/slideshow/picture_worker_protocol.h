#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "slideshow/picture_import.h"

// What the program and a picture worker process say to each other over a pair of pipes.
// Request: the picture's path as a 32-bit length and its bytes. Answer: the fault, width and
// height as three 32-bit numbers, then for a slide its 320 rows of 720 bytes, bottom row first.

constexpr size_t kAnswerHeaderBytes = 12;
constexpr size_t kSlidePixelBytes = 320 * 720;

// Writes or reads all bytes, going on after interruptions; false when the pipe failed or ended.
bool WriteAll(int fd, const void* data, size_t size);
bool ReadAll(int fd, void* data, size_t size);

std::vector<uint8_t> EncodeRequest(const std::string& path);
// The request's path; false at the end of the input or on a broken request.
bool ReadRequest(int fd, std::string& path);

// The answer's bytes; the decoded picture stays with the caller.
std::vector<uint8_t> EncodeAnswer(const DecodedPicture& decoded);
// The length of the answer that starts with these header bytes.
size_t AnswerLength(const uint8_t* header);
// The decoded picture of a whole answer; a new slide picture when it carries one. An answer
// that does not make sense reads as "can not be loaded".
DecodedPicture DecodeAnswer(const std::vector<uint8_t>& answer);

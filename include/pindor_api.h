// What the shared library libpindor exports: its code is built with hidden
// symbols (-fvisibility=hidden), and a function or class of the API carries
// PINDOR_API, so that a host sees the API and nothing of the model's inside.
#pragma once

#define PINDOR_API __attribute__((visibility("default")))

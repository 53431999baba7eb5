"""Independent answers for the HMM cross-check: Biopython's Viterbi and
known-state trainer, and the forward recursion in log space with numpy.

Reads the cases written by HMMOracleTest.cpp from the file named by argv[1]:
  N M
  N rows of T, N rows of E, the first-position probabilities of the states
  the observed symbols and the hidden states, as digit strings
and prints, per case: the Viterbi path (digits), its log score, the log
forward probability, then the trained T and E row by row.
"""

import sys

import numpy as np
from Bio.HMM import MarkovModel, Trainer

STATES = "ABCDEF"
SYMBOLS = "abcdef"


def floats(line):
    return [float(v) for v in line.split()]


def builder_for(n, m, T, E, pseudo):
    MarkovModel.MarkovModelBuilder.DEFAULT_PSEUDO = pseudo
    b = MarkovModel.MarkovModelBuilder(list(STATES[:n]), list(SYMBOLS[:m]))
    b.allow_all_transitions()
    b.set_initial_probabilities({})
    for i in range(n):
        for j in range(n):
            b.set_transition_score(STATES[i], STATES[j], T[i][j])
        for k in range(m):
            b.set_emission_score(STATES[i], SYMBOLS[k], E[i][k])
    return b


def log_forward(T, E, start, x):
    logT = np.log(np.array(T))
    logE = np.log(np.array(E))
    f = np.log(np.array(start)) + logE[:, x[0]]
    for t in range(1, len(x)):
        f = np.logaddexp.reduce(f[:, None] + logT, axis=0) + logE[:, x[t]]
    return np.logaddexp.reduce(f)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    pos = 0
    out = []
    count = int(lines[pos]); pos += 1
    for _ in range(count):
        n, m = (int(v) for v in lines[pos].split()); pos += 1
        T = [floats(lines[pos + i]) for i in range(n)]; pos += n
        E = [floats(lines[pos + i]) for i in range(n)]; pos += n
        start = floats(lines[pos]); pos += 1
        x = [int(c) for c in lines[pos]]; pos += 1
        h = [int(c) for c in lines[pos]]; pos += 1

        model = builder_for(n, m, T, E, 1.0).get_markov_model()
        model.initial_prob = {STATES[i]: start[i] for i in range(n)}
        path, score = model.viterbi("".join(SYMBOLS[s] for s in x), STATES[:n])
        out.append("".join(str(STATES.index(s)) for s in str(path)))
        out.append(repr(score))
        out.append(repr(float(log_forward(T, E, start, x))))

        emitted = "".join(SYMBOLS[s] for s in x)
        states = "".join(STATES[s] for s in h)
        trainer = Trainer.KnownStateTrainer(builder_for(n, m, T, E, 1e-300).get_markov_model())
        whole = trainer.train([Trainer.TrainingSequence(emitted, states)])
        for i in range(n):
            out.append(" ".join(repr(whole.transition_prob[(STATES[i], STATES[j])]) for j in range(n)))
        for i in range(n):
            out.append(" ".join(repr(whole.emission_prob[(STATES[i], SYMBOLS[k])]) for k in range(m)))
    print("\n".join(out))


main()

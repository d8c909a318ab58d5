#pragma once
// zarn-batch's runs across the ranks of an MPI run (mpirun or srun).

#include <QString>

// Whether this process was started as a rank of an MPI run.
bool LaunchedByMpi();

// Threads of one rank: those asked for, else the node's cores shared among
// the ranks on it.
int MpiThreadsPerRank(int asked);

// A seasonal analysis or supply plan over the ranks; the exit status.
int RunBatchMpi(const QString &planPath, const QString &programDir, bool resume, int threads);

// A calibration plan over the ranks; the exit status.
int RunCalibrationMpi(const QString &planPath, const QString &programDir, int threads);
